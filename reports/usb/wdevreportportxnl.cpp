/*
 * Shows the XNL link and XCMP state records as two tab pages. Both translate the state code
 * through a map filled in the constructor and ignore a payload that the reader refuses. The XNL
 * page has a fixed set of rows, while the XCMP page builds its entry table from the reports and
 * replaces it when the number of entries changes. The lamp, identifier and number maps point into
 * the current table, so they have to be emptied and refilled together with it.
 */
#include "reports/usb/wdevreportportxnl.h"

#include "reports/usb/treportusb.h"
#include "settings/common/wgraphicsled.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

// --- XNL -------------------------------------------------------------------

WDevReportPortUsbXnl::WDevReportPortUsbXnl(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    // The keys are the state codes as they come in the record; a code with no key here is shown by
    // setState() as "Failure".
    states.insert(0, tr("Ожидание"));
    states.insert(1, tr("Запрос"));
    states.insert(2, tr("Авторизация"));
    states.insert(3, tr("Прием адреса"));
    states.insert(4, tr("Прием списка"));
    states.insert(5, tr("Cоединение"));
    states.insert(6, tr("Работа"));

    QWidget *grid = createGrid({0.7, 0.3});
    for (QLabel *&l : labels)
        l = valueLabel(grid);
    txdBar = new QProgressBar(grid);
    initBar(txdBar, width() * 0.3 - 2);

    // Texts for the time before the first report. setState() needs both the filled map and the
    // created labels, so it can't move further up.
    setState(0);
    labels[Version]->setText(QStringLiteral("-.-"));
    labels[Address]->setText(QStringLiteral("----"));
    addRow(grid, tr("Состояние") + QLatin1Char(':'), labels[State]);
    addRow(grid, tr("Версия протокола") + QLatin1Char(':'), labels[Version]);
    addRow(grid, tr("Назначенный адрес") + QLatin1Char(':'), labels[Address]);
    addRow(grid, tr("Загрузка буфера TXD") + QLatin1Char(':'), txdBar);
    addRow(grid, tr("Количество ошибок при приеме") + QLatin1Char(':'), labels[RxErrors]);
    addRow(grid, tr("Количество ошибок при подтверждении") + QLatin1Char(':'), labels[AckErrors]);
    addRow(grid, tr("Количество повторных передач") + QLatin1Char(':'), labels[Retries]);
    // Every caption on one line: the caption column is at least as wide as
    // its widest caption, and the grid as wide as its columns then need.
    // Where that is more than the page was made with, the window grows for
    // it as far as the document area lets it, and the page scrolls beyond.
    if (auto *g = qobject_cast<QGridLayout *>(grid->layout())) {
        int widest = 0;
        for (int row = 0; row < g->rowCount(); ++row) {
            QLayoutItem *item = g->itemAtPosition(row, 0);
            // A cell may be empty or hold something other than a label; such a row doesn't count
            // towards the width.
            if (auto *caption = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                widest = qMax(widest, caption->minimumSizeHint().width());
        }
        // The larger of the two widths is kept, so the column is never made narrower than its
        // existing minimum.
        g->setColumnMinimumWidth(0, qMax(g->columnMinimumWidth(0), widest));
        // Asked for only after the column minimum is set, so that the total already includes the
        // widest caption.
        const int need = g->totalMinimumSize().width();
        // setFixedWidth() sets minimum and maximum alike, so the grid is touched only when its
        // present maximum is too small for the content.
        if (need > grid->maximumWidth())
            grid->setFixedWidth(need);
    }
    addSection(grid);
    setObjectName(QStringLiteral("XNL"));
}

void WDevReportPortUsbXnl::setState(quint8 state)
{
    // State 9, for example, has no name and shows "Failure".
    labels[State]->setText(states.value(state, QStringLiteral("Failure")));
}

void WDevReportPortUsbXnl::setReport(QByteArray &payload)
{
    TReportUsbXnl r;
    if (!readUsbXnl(payload, r))
        return;
    setState(r.state);
    labels[Version]->setText(xnlVersionText(r.version));
    labels[Address]->setText(xnlAddressText(r.address));
    setBar(txdBar, r.txdUsed, r.txdSize);
    labels[RxErrors]->setText(QString::number(r.rxErrors));
    labels[AckErrors]->setText(QString::number(r.ackErrors));
    labels[Retries]->setText(QString::number(r.retries));
}

QString WDevReportPortUsbXnl::valueOf(Row row) const
{
    return row >= 0 && row < Rows ? labels[row]->text() : QString();
}

int WDevReportPortUsbXnl::txdLoad() const
{
    return txdBar->value();
}

// --- XCMP ------------------------------------------------------------------

WDevReportPortUsbXcmp::WDevReportPortUsbXcmp(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    states.insert(0, tr("Ожидание"));
    states.insert(1, tr("Инициализация"));
    states.insert(2, tr("Работа"));
    // Also the text for codes that have no name, so key 3 must stay in the map.
    states.insert(3, tr("Ошибка"));

    QWidget *grid = createGrid({0.7, 0.3});
    stateLabel = valueLabel(grid);
    versionLabel = valueLabel(grid);
    setState(0);
    addRow(grid, tr("Состояние") + QLatin1Char(':'), stateLabel);
    versionLabel->setText(QStringLiteral("-.-"));
    addRow(grid, tr("Версия протокола") + QLatin1Char(':'), versionLabel);
    addSection(grid);
    addSeparator();
    setObjectName(QStringLiteral("XCMP"));
}

void WDevReportPortUsbXcmp::setState(quint8 state)
{
    // State 7 isn't in the map and therefore shows the name of state 3.
    stateLabel->setText(states.value(state, states.value(3)));
}

// Builds the table for n entries, with three rows and one column per entry, and files each widget
// in its map under the entry index from 0. The caller must have emptied the maps with dropTable()
// and adds the returned grid to the page itself.
QWidget *WDevReportPortUsbXcmp::createTable(quint8 n)
{
    count = n;
    QVector<double> ratios{0.5};
    // The caption column takes half the width and the entries share the rest: 4 entries get 0.125
    // each. With n = 0 the loop doesn't run, so nothing is divided by zero.
    for (int i = 0; i < n; ++i)
        ratios << (1 - 0.5) / n;
    QWidget *t = createGrid(ratios);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

    // A row without a value widget has only its caption; the addAt() calls then fill columns 1 to
    // n of it.
    addRow(t, tr("Статус") + QLatin1Char(':'), nullptr);
    for (quint8 i = 0; i < n; ++i) {
        WGraphicsLed *lamp = new WGraphicsLed(t, 18, 18, 1, false);
        // Lamps are numbered from 1 for the reader, while the map keys count from 0.
        lamp->setLabel(0, QString::number(i + 1));
        addAt(t, i + 1u, lamp, centred);
        lamps.insert(i, lamp);
    }
    addRow(t, tr("Идентификатор") + QLatin1Char(':'), nullptr);
    for (quint8 i = 0; i < n; ++i) {
        QLabel *l = valueLabel(t);
        addAt(t, i + 1u, l, centred);
        ids.insert(i, l);
    }
    addRow(t, tr("Номер") + QLatin1Char(':'), nullptr);
    for (quint8 i = 0; i < n; ++i) {
        QLabel *l = valueLabel(t);
        addAt(t, i + 1u, l, centred);
        numbers.insert(i, l);
    }
    return t;
}

// Empties the maps along with the table, since they hold bare pointers to widgets made on it. The
// table is taken off the page before it is deleted, and the pointer is reset so that table()
// reports none. A pointer obtained from table() earlier is no longer valid after this.
void WDevReportPortUsbXcmp::dropTable()
{
    lamps.clear();
    ids.clear();
    numbers.clear();
    if (tableSection) {
        removeSection(tableSection);
        delete tableSection;
        tableSection = nullptr;
    }
}

void WDevReportPortUsbXcmp::setReport(QByteArray &payload)
{
    TReportUsbXcmp r;
    if (!readUsbXcmp(payload, r))
        return;
    setState(r.state);
    versionLabel->setText(xcmpVersionText(r.version));

    // The size of the decoded list, not the announced count: at most 16, so it fits a quint8.
    const quint8 n = quint8(r.entries.size());
    // Reports with an unchanged number of entries reuse the widgets and only change their
    // contents. As count starts at 0, a first report without entries builds nothing.
    if (n != count) {
        dropTable();
        // Needed for n = 0, where createTable() isn't called to set it.
        count = n;
        if (n > 0) {
            tableSection = createTable(n);
            addSection(tableSection);
        }
    }
    // The table now has exactly n columns, so every lookup below finds its widget.
    for (quint8 i = 0; i < n; ++i) {
        const TXcmpEntry &e = r.entries.at(i);
        lamps.value(i)->setLed(0, e.on);
        ids.value(i)->setText(QString::number(e.id));
        numbers.value(i)->setText(QString::number(e.number));
    }
}

QString WDevReportPortUsbXcmp::stateText() const
{
    return stateLabel->text();
}

QString WDevReportPortUsbXcmp::versionText() const
{
    return versionLabel->text();
}

bool WDevReportPortUsbXcmp::isOn(int i) const
{
    // The range is checked on the int, before the cast: 256 would become key 0 as a quint8 and
    // answer for the first entry.
    WGraphicsLed *lamp = i >= 0 && i < count ? lamps.value(quint8(i), nullptr) : nullptr;
    return lamp && lamp->isLit(0);
}

QString WDevReportPortUsbXcmp::idText(int i) const
{
    QLabel *l = i >= 0 && i < count ? ids.value(quint8(i), nullptr) : nullptr;
    return l ? l->text() : QString();
}

QString WDevReportPortUsbXcmp::numberText(int i) const
{
    QLabel *l = i >= 0 && i < count ? numbers.value(quint8(i), nullptr) : nullptr;
    return l ? l->text() : QString();
}
