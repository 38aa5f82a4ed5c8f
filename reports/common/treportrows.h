#ifndef TREPORTROWS_H
#define TREPORTROWS_H

#include <QList>
#include <QMap>
#include <QVector>

class QGridLayout;
class QLabel;
class QWidget;

// The rows of a statistics table in a page's grid: a fixed number of rows of
// plain-text labels, one per column, made at once and placed in the grid
// only while a record has an entry for them. Column 0 of each row holds its
// number (1..count). Grid row 0 is the header; entry i sits in grid row i + 1.
// A row taken out keeps its grid row's height, so the table does not shrink.
class TReportRows
{
public:
    TReportRows(QWidget *grid, int count, int columns);
    ~TReportRows();

    // Header labels (rich text) in grid row 0, centred.
    void setHeader(const QStringList &texts);
    // The labels of entry `index`, placed in the table when needed; empty
    // for an index out of range.
    QVector<QLabel *> show(int index);
    void hide(int index);
    bool isShown(int index) const { return shown.contains(index); }
    int count() const { return rows.size(); }

private:
    void fitGrid();

    QWidget *grid;
    QGridLayout *layout;
    QVector<QVector<QLabel *>> rows;
    QMap<int, bool> shown;
};

#endif // TREPORTROWS_H
