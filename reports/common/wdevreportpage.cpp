/*
 * Provides the common frame of a statistics page: a scrolling column of sections, and grids whose
 * rows hold captions and values. A derived page makes a grid with createGrid, fills it through
 * addRow, addAt or addTitle, and then hands it to addSection. The number of rows made and the
 * number of columns are kept as dynamic properties on the layout and the grid, because
 * QGridLayout's own counts do not serve here. The size hints depend on whether the page is the
 * current tab.
 */
#include "reports/common/wdevreportpage.h"

#include "app/textroom.h"
#include "app/tfitscroll.h"
#include "reports/common/treportfmt.h"

#include "app/wwinsub.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <cstring>

WDevReportPage::WDevReportPage(QWidget *tabs, int mode)
    : QWidget(nullptr), mode(mode)
{
    box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->setAlignment(Qt::AlignTop);

    if (tabs) {
        // Every page of the window gets the room of its first page.
        const QSize area = WWinSub::pageRoom(tabs);
        setMinimumSize(area);
        // Pages lay their parts out on the width they are made with.
        resize(area);
        madeWidth = area.width();
    }
    setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::ArrowCursor);
    setParent(tabs);

    // The sections stand in a scrolling view filling the page.
    QVBoxLayout *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // It asks for the whole size of what it holds, so that the window grows
    // to show it whole where the document area has the room, and scrolls
    // only where the window may not grow.
    QWidget *content = new QWidget();
    content->setContentsMargins(0, 0, 0, 0);
    content->setCursor(Qt::ArrowCursor);
    // The content widget takes over the box, so sections added to it later become children of the
    // content and scroll with it.
    content->setLayout(box);
    scroll = new TFitScroll(content, this);
    outer->addWidget(scroll);
}

// False as well while the parent is not a QStackedWidget; the page then reports its ordinary size.
bool WDevReportPage::behindOtherTab() const
{
    const QStackedWidget *stack = qobject_cast<const QStackedWidget *>(parentWidget());
    return stack && stack->currentWidget() != this;
}

// A stacked widget asks for room for its largest page. An empty hint from the pages behind lets
// the window follow the current one.
QSize WDevReportPage::sizeHint() const
{
    return behindOtherTab() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize WDevReportPage::minimumSizeHint() const
{
    return behindOtherTab() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

QWidget *WDevReportPage::content() const
{
    return scroll->widget();
}

QWidget *WDevReportPage::createGrid(const QVector<double> &ratios)
{
    QWidget *grid = new QWidget(this);
    // The width the page was made with is preferred, so that grids created later match the earlier
    // ones even after a resize.
    const int w = madeWidth > 0 ? madeWidth : width();
    grid->setMinimumWidth(w);
    grid->setMaximumWidth(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setCursor(Qt::ArrowCursor);

    QGridLayout *layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 0);
    // A caption and its value, and neighbouring values, a character apart.
    layout->setHorizontalSpacing(textGap(grid));
    layout->setVerticalSpacing(1);
    // Each ratio is a share of the grid's width: 0.25 of 600 pixels makes a column at least 150
    // wide.
    for (int i = 0; i < ratios.size(); ++i)
        layout->setColumnMinimumWidth(i, int(w * ratios.at(i)));
    // Remembered for addAt: a layout counts only the columns that hold items.
    grid->setProperty("z740Columns", ratios.size());
    return grid;
}

namespace {

// Gives null for a missing grid or one without a grid layout; the callers then do nothing.
QGridLayout *reportGridOf(QWidget *grid)
{
    return grid ? qobject_cast<QGridLayout *>(grid->layout()) : nullptr;
}

// Rows made so far (a grid layout reports one row even when empty).
int reportGridRows(QGridLayout *g)
{
    return g->property("z740Rows").toInt();
}

int reportGridNewRow(QGridLayout *g)
{
    const int row = reportGridRows(g);
    g->setProperty("z740Rows", row + 1);
    return row;
}

} // namespace

void WDevReportPage::addRow(QWidget *grid, const QString &label, QWidget *w)
{
    QGridLayout *g = reportGridOf(grid);
    if (!g)
        return;
    const int row = reportGridNewRow(g);
    if (!label.isEmpty())
        g->addWidget(new QLabel(label, grid), row, 0, Qt::AlignLeft);
    if (w)
        g->addWidget(w, row, 1, Qt::AlignLeft);
    g->setRowMinimumHeight(row, 20);
}

// Column 0 opens a new row and any other column joins the last one, so the cells of a row must be
// added starting with column 0. Calls with columns 0, 1, 2, 0 fill row 0 and begin row 1.
void WDevReportPage::addAt(QWidget *grid, unsigned column, QWidget *w, Qt::Alignment alignment)
{
    QGridLayout *g = reportGridOf(grid);
    if (!g || !w)
        return;
    // A grid not made by createGrid lacks the property and counts as having 0 columns, so every
    // column is refused.
    const int columns = grid->property("z740Columns").toInt();
    if (column >= unsigned(columns))
        return;
    if (column == 0) {
        const int row = reportGridNewRow(g);
        g->addWidget(w, row, 0, alignment);
        g->setRowMinimumHeight(row, 20);
        return;
    }
    // The last row may also come from addRow or addTitle. If there is none yet, the first is made
    // here.
    const int last = reportGridRows(g) > 0 ? reportGridRows(g) - 1 : reportGridNewRow(g);
    g->addWidget(w, last, int(column), alignment);
}

void WDevReportPage::addTitle(QWidget *grid, const QString &text)
{
    QGridLayout *g = reportGridOf(grid);
    if (!g || text.isEmpty())
        return;
    // A span of at least 1 is needed when the grid has no recorded columns.
    const int columns = qMax(1, grid->property("z740Columns").toInt());
    const int row = reportGridNewRow(g);
    g->addWidget(new QLabel(text, grid), row, 0, 1, columns, Qt::AlignHCenter);
}

void WDevReportPage::addHeader(const QString &text)
{
    QLabel *header = new QLabel(text, this);
    header->setAlignment(Qt::AlignHCenter);
    addSection(header);
}

void WDevReportPage::addSeparator()
{
    QFrame *line = new QFrame(this);
    line->setGeometry(0, 0, (madeWidth > 0 ? madeWidth : width()) - 10, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    addSection(line);
}

// The height limit is taken from the size hint at this moment, so a grid should be filled before
// it is added. A table run by TReportRows sets new limits on its grid whenever a row comes or
// goes.
void WDevReportPage::addSection(QWidget *w)
{
    if (!w)
        return;
    w->setMaximumHeight(w->sizeHint().height());
    box->addWidget(w, 4);
    w->show();
    box->update();
}

// The widget is only hidden, not deleted, so addSection can bring it back, at the end of the
// column.
void WDevReportPage::removeSection(QWidget *w)
{
    if (!w)
        return;
    box->removeWidget(w);
    w->hide();
    box->update();
}

void WDevReportPage::initBar(QProgressBar *bar, double width)
{
    if (!bar)
        return;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setAlignment(Qt::AlignVCenter);
    // A negative width counts as 0.
    const int w = width > 0 ? int(width) : 0;
    bar->setMinimumSize(w, 20);
    bar->setMaximumSize(w, 20);
}

void WDevReportPage::setBar(QProgressBar *bar, quint64 used, quint64 size)
{
    if (bar)
        bar->setValue(barPercent(used, size));
}

// One unit is 1/4096, so 6144 reads "1.5000" and the largest value, 65535, reads "15.9998".
QString WDevReportPage::voltText(quint16 v) const
{
    return QString::number(v / 4096.0, 'f', 4);
}

void WDevReportPage::copyData(void *dst, const void *src, quint16 len)
{
    // memcpy must not be given a null pointer even for a length of 0, hence all three tests.
    if (len && dst && src)
        std::memcpy(dst, src, len);
}

// The dash stands until the page sets a value.
QLabel *WDevReportPage::valueLabel(QWidget *grid)
{
    QLabel *l = new QLabel(QStringLiteral("-"), grid);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Uses the class name of the actual object as the translation context, so a derived page with its
// own Q_OBJECT finds its own texts. Inside this base class's constructor the virtual call would
// still yield the base class.
QString WDevReportPage::ownTr(const char *text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}
