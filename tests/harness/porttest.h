// Shared pieces of the port statistics tests: records built byte by byte
// and the widgets of a page found by their row captions.
#ifndef PORTTEST_H
#define PORTTEST_H

#include "tests/harness/pagesections.h"

#include "settings/common/wgraphicsled.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

// Little-endian record writer.
struct Le
{
    QByteArray b;
    Le &u8(quint32 v)
    {
        b.append(char(v & 0xFF));
        return *this;
    }
    Le &u16(quint32 v) { return u8(v).u8(v >> 8); }
    Le &u32(quint32 v) { return u16(v).u16(v >> 16); }
    Le &zero(int n)
    {
        b.append(n, '\0');
        return *this;
    }
    operator QByteArray() const { return b; }
};

// The widget in `column` of the grid row captioned `caption`, or null.
inline QWidget *portCell(QWidget *page, const QString &caption, int column = 1)
{
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (QLabel *l : labels) {
        if (l->text() != caption || !l->parentWidget())
            continue;
        QGridLayout *g = qobject_cast<QGridLayout *>(l->parentWidget()->layout());
        if (!g)
            continue;
        int row = 0, col = 0, rs = 0, cs = 0;
        g->getItemPosition(g->indexOf(l), &row, &col, &rs, &cs);
        QLayoutItem *item = g->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    }
    return nullptr;
}

// What a cell shows: lamps as '1'/'0' from the left, a label's text, a bar's
// value (" off" when greyed out).
inline QString portShown(QWidget *w)
{
    if (auto *leds = dynamic_cast<WGraphicsLed *>(w)) {
        QString s;
        for (int i = 0; i < leds->lampCount(); ++i)
            s += leds->isLit(quint8(i)) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *bar = qobject_cast<QProgressBar *>(w))
        return QString::number(bar->value()) + (bar->isEnabled() ? QString() : QStringLiteral(" off"));
    return QStringLiteral("<none>");
}

// The section texts of a page from top to bottom: a header's text, then the
// column-0 captions of each grid, row by row.
inline QStringList portCaptions(QWidget *page)
{
    QStringList out;
    QBoxLayout *box = pageSections(page);
    for (int i = 0; box && i < box->count(); ++i) {
        QWidget *w = box->itemAt(i)->widget();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            out << l->text();
            continue;
        }
        QGridLayout *g = w ? qobject_cast<QGridLayout *>(w->layout()) : nullptr;
        for (int r = 0; g && r < g->rowCount(); ++r) {
            QLayoutItem *item = g->itemAtPosition(r, 0);
            if (auto *l = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                out << l->text();
        }
    }
    return out;
}

#endif // PORTTEST_H
