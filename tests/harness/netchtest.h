#ifndef NETCHTEST_H
#define NETCHTEST_H

// Helpers of the channel page tests: reaching a page's field through the
// label of its row.
#include <QGridLayout>
#include <QLabel>
#include <QWidget>
#include <QtDebug>

// The field beside a row label (the n-th label with that text below root).
inline QWidget *field(QWidget *root, const QString &label, int n = 0)
{
    int seen = 0;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *l : labels) {
        if (l->text() != label || seen++ != n)
            continue;
        QGridLayout *g = qobject_cast<QGridLayout *>(l->parentWidget()->layout());
        if (!g)
            return nullptr;
        int row, col, rs, cs;
        g->getItemPosition(g->indexOf(l), &row, &col, &rs, &cs);
        QLayoutItem *item = g->itemAtPosition(row, col + 1);
        return item ? item->widget() : nullptr;
    }
    return nullptr;
}

template <typename T>
T *fieldAs(QWidget *root, const QString &label, int n = 0)
{
    T *w = qobject_cast<T *>(field(root, label, n));
    if (!w)
        qWarning() << "no field" << label << n;
    return w;
}

#endif // NETCHTEST_H
