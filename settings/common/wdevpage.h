#ifndef WDEVPAGE_H
#define WDEVPAGE_H

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class QVBoxLayout;

// Base of every page that edits one block of a network channel record or of a
// radio port record. The owning window calls setDefault, then load, and on
// "Сохранить" store (stopping at the first page that refuses).
//
// A page is a vertical stack of sections, as a rule grids built with
// createGrid. Sections placed with insertSection carry a key and always stand
// in ascending key order, so rows that come and go keep their places.
class WDevPage : public QWidget
{
    Q_OBJECT

public:
    // `parent` is the hosting tab widget (or the widget standing in for it);
    // the page takes its contents width as it was when the host's first page
    // was made (WWinSub::pageRoom).
    WDevPage(QWidget *parent, int level);

    void setActive(bool on) { active = on; }
    bool isActive() const { return active; }
    int accessLevel() const { return level; }
    // The keys of the keyed sections, in layout order.
    const QList<int> &sectionKeys() const { return keys; }

    virtual void load(const quint8 *record);
    // False refuses the values; what was written before the refusal stays.
    virtual bool store(quint8 *record);
    virtual void setDefault();
    virtual void setModel(int model);

    // A grid widget of the page's width whose column i is at least
    // width x ratios[i] wide; unplaced until addSection/insertSection.
    QWidget *createGrid(const QVector<double> &ratios);
    // A label (column 0) and a field (column 1) on a new row of `grid`;
    // an empty label or a null field leaves its cell empty.
    static void addRow(QWidget *grid, const QString &label, QWidget *w);
    // A centred title over all columns on a new row; an empty text adds nothing.
    static void addTitle(QWidget *grid, const QString &text);
    // Column 0: `w` on a new row; another column: `w` on the last row.
    // A column beyond the grid's columns adds nothing.
    static void addAt(QWidget *grid, int column, QWidget *w, Qt::Alignment a);
    // Minimum width of a column, 0 for a column beyond the grid's columns.
    static double columnWidth(QWidget *grid, int column);

    void addSection(QWidget *w);
    void addSeparator();
    void insertSection(int key, QWidget *w);
    void removeSection(QWidget *w);

    // Fixed-width text fields. Latin-1: zero-padded, no terminating zero when
    // the text fills the field. UTF-16: a terminating zero unit when the text
    // is shorter than the field, the units behind it untouched.
    static void toLatin1Field(const QString &s, char *dst, quint16 size);
    static QString fromLatin1Field(const char *src, quint16 size);
    static void toUtf16Field(const QString &s, quint16 *dst, quint16 size);
    static QString fromUtf16Field(const quint16 *src, quint16 size);

protected:
    int level;
    bool active;
    QList<int> keys;

private:
    QVBoxLayout *box;
    int pageWidth;
};

// The set-up, grid and section steps of WDevPage for page bases of their own
// (the PHY pages). setUpPage sizes `page` to `parent`'s page room and makes it
// `parent`'s child with a top-aligned vertical layout (no margins, no
// spacing), which it returns, the page's width going into `width`; then a
// grid `width` wide on `page`, and a section appended to `box`.
QVBoxLayout *setUpPage(QWidget *page, QWidget *parent, int *width);
QWidget *createPageGrid(QWidget *page, int width, const QVector<double> &ratios);
void addPageSection(QVBoxLayout *box, QWidget *w);

#endif // WDEVPAGE_H
