/*
 * Lays out the pages of the settings windows and converts text between strings and fixed-size
 * record fields. The constructor hands over to setUpPage, which gives the page its width and its
 * vertical box; createGrid builds grids of that width, which are filled row by row and then placed
 * as sections. Placing a section fixes its height, so a grid has to be filled before it is placed.
 * For keyed sections a list of keys runs parallel to the box.
 */
#include "settings/common/wdevpage.h"

#include "app/textroom.h"
#include "app/wwinsub.h"
#include "source/math/tbyteorder.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

WDevPage::WDevPage(QWidget *parent, int level)
    : QWidget(nullptr), level(level), active(true)
{
    box = setUpPage(this, parent, &pageWidth);
}

void WDevPage::load(const quint8 *record)
{
    Q_UNUSED(record);
}

bool WDevPage::store(quint8 *record)
{
    Q_UNUSED(record);
    // A page with nothing to store accepts, so it never stops the save.
    return true;
}

void WDevPage::setDefault()
{
}

void WDevPage::setModel(int model)
{
    Q_UNUSED(model);
}

QVBoxLayout *setUpPage(QWidget *page, QWidget *parent, int *width)
{
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->setAlignment(Qt::AlignTop);
    // Every page of a host gets the room its first page got: a host widened
    // for an earlier page does not widen the pages made after it.
    const QSize r = WWinSub::pageRoom(parent);
    *width = r.width();
    page->setMinimumSize(r.width(), r.height());
    page->setFixedWidth(r.width());
    WWinSub::keepBuiltMinimum(page, Qt::Horizontal);
    page->setContentsMargins(0, 0, 0, 0);
    page->setCursor(Qt::ArrowCursor);
    page->setParent(parent);
    // Qt refuses a second layout on a widget, so one already there has to go before setLayout.
    delete page->layout();
    page->setLayout(box);
    return box;
}

QWidget *createPageGrid(QWidget *page, int width, const QVector<double> &ratios)
{
    QWidget *grid = new QWidget(page);
    grid->setMinimumWidth(width);
    grid->setMaximumWidth(width);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setCursor(Qt::ArrowCursor);
    QGridLayout *g = new QGridLayout(grid);
    g->setContentsMargins(2, 2, 2, 0);
    // A caption and its value, and neighbouring fields, a character apart.
    g->setHorizontalSpacing(textGap(grid));
    g->setVerticalSpacing(1);
    for (int i = 0; i < ratios.size(); ++i)
        g->setColumnMinimumWidth(i, int(width * ratios.at(i)));
    return grid;
}

QWidget *WDevPage::createGrid(const QVector<double> &ratios)
{
    return createPageGrid(this, pageWidth, ratios);
}

namespace {
QGridLayout *gridOf(QWidget *grid)
{
    return grid ? qobject_cast<QGridLayout *>(grid->layout()) : nullptr;
}
} // namespace

void WDevPage::addRow(QWidget *grid, const QString &label, QWidget *w)
{
    QGridLayout *g = gridOf(grid);
    if (!g)
        return;
    // An empty QGridLayout already reports one row, so the first row added here stands at index 1
    // and row 0 stays empty.
    const int r = g->rowCount();
    if (!label.isEmpty())
        g->addWidget(new QLabel(label, grid), r, 0, Qt::AlignLeft);
    if (w)
        g->addWidget(w, r, 1, Qt::AlignLeft);
    g->setRowMinimumHeight(r, 20);
}

void WDevPage::addTitle(QWidget *grid, const QString &text)
{
    QGridLayout *g = gridOf(grid);
    if (!g || text.isEmpty())
        return;
    g->addWidget(new QLabel(text, grid), g->rowCount(), 0, 1, g->columnCount(), Qt::AlignHCenter);
}

void WDevPage::addAt(QWidget *grid, int column, QWidget *w, Qt::Alignment a)
{
    QGridLayout *g = gridOf(grid);
    // The cast turns a negative column into a huge number (-1 becomes 4294967295), so one
    // comparison rejects both ends.
    if (!g || !w || unsigned(column) >= unsigned(g->columnCount()))
        return;
    // Column 0 opens the row that the other columns then join, so a row has to be filled starting
    // with column 0.
    const int r = column == 0 ? g->rowCount() : qMax(0, g->rowCount() - 1);
    g->addWidget(w, r, column, a);
}

double WDevPage::columnWidth(QWidget *grid, int column)
{
    QGridLayout *g = gridOf(grid);
    if (!g || unsigned(column) >= unsigned(g->columnCount()))
        return 0;
    return g->columnMinimumWidth(column);
}

namespace {
void fixHeight(QWidget *w)
{
    // The hint is taken once; rows added to the widget later get no extra height.
    const int h = w->sizeHint().height();
    w->setMinimumHeight(h);
    w->setMaximumHeight(h);
}
} // namespace

void addPageSection(QVBoxLayout *box, QWidget *w)
{
    if (!box || !w)
        return;
    fixHeight(w);
    box->addWidget(w, 4);
    w->show();
    box->update();
    refitTextRoom(w);
}

void WDevPage::addSection(QWidget *w)
{
    addPageSection(box, w);
}

void WDevPage::addSeparator()
{
    QFrame *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 0, pageWidth - 10, 2);
    addSection(line);
}

// Relies on keys[i] describing the section at box position i, which holds while keyed sections are
// not mixed with those of addSection. The new section goes before the first larger key, so an
// equal key lands behind its twin: with keys 10, 20, 30, a second 20 gets position 2 and the list
// becomes 10, 20, 20, 30.
void WDevPage::insertSection(int key, QWidget *w)
{
    if (!w)
        return;
    fixHeight(w);
    int p = box->count();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i) > key) {
            p = i;
            break;
        }
    }
    box->insertWidget(p, w, 4);
    const int at = box->indexOf(w);
    keys.insert(qBound(0, at, keys.size()), key);
    w->show();
    box->update();
    refitTextRoom(this);
}

void WDevPage::removeSection(QWidget *w)
{
    if (!w)
        return;
    // The position has to be read before removeWidget; afterwards indexOf gives -1 and the key
    // would stay behind.
    const int i = box->indexOf(w);
    if (i >= 0 && i < keys.size())
        keys.removeAt(i);
    box->removeWidget(w);
    // Leaving the layout neither hides nor deletes the widget: it remains a child of the page and
    // can be inserted again.
    w->hide();
    box->update();
    refitTextRoom(this);
}

void WDevPage::toLatin1Field(const QString &s, char *dst, quint16 size)
{
    if (!dst)
        return;
    const QByteArray bytes = s.toLatin1();
    // In a field of 4 bytes, AB gives two letters and two zeros, while ABCDE is cut to ABCD and
    // the zero fill has length 0.
    const int n = qMin(bytes.size(), int(size));
    std::memcpy(dst, bytes.constData(), size_t(n));
    std::memset(dst + n, 0, size_t(size - n));
}

QString WDevPage::fromLatin1Field(const char *src, quint16 size)
{
    if (!src)
        return QString();
    int n = 0;
    // The size test comes first, so a completely filled field is not read past its end.
    while (n < size && src[n] != 0)
        ++n;
    return QString::fromLatin1(src, n);
}

// The port records are packed: a UTF-16 field may lie at an odd address, so
// its units are moved byte-wise (little-endian, as every record).
void WDevPage::toUtf16Field(const QString &s, quint16 *dst, quint16 size)
{
    if (!dst)
        return;
    uchar *out = reinterpret_cast<uchar *>(dst);
    // The size counts 16-bit units, not bytes: AB in a field of 4 units fills bytes 0 to 3, puts
    // the zero in bytes 4 and 5 and leaves 6 and 7 alone.
    const int n = qMin(s.size(), int(size));
    for (int i = 0; i < n; ++i)
        storeLe16(out + 2 * i, s.at(i).unicode());
    if (n < size)
        storeLe16(out + 2 * n, 0);
}

QString WDevPage::fromUtf16Field(const quint16 *src, quint16 size)
{
    QString s;
    if (!src)
        return s;
    const uchar *in = reinterpret_cast<const uchar *>(src);
    for (int i = 0; i < size; ++i) {
        const quint16 u = loadLe16(in + 2 * i);
        if (u == 0)
            break;
        s.append(QChar(u));
    }
    return s;
}
