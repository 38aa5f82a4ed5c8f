#include "app/tmodalscope.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {
// The owners of the loops that run, innermost last. An owner deleted anyway
// stays counted (as null) until its scope ends.
QList<QPointer<QWidget>> &owners()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

int depth = 0;

bool inside(const QWidget *w, const QWidget *outer)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p == outer)
            return true;
    return false;
}
} // namespace

TModalScope::TModalScope(QWidget *owner)
{
    ++depth;
    owners().append(owner);
}

TModalScope::~TModalScope()
{
    owners().removeLast();
    if (--depth == 0)
        notifier()->idle();
}

bool TModalScope::active()
{
    return depth > 0;
}

bool TModalScope::runsIn(const QWidget *w)
{
    if (!w)
        return false;
    for (const QPointer<QWidget> &owner : qAsConst(owners()))
        if (owner && inside(owner, w))
            return true;
    return false;
}

void TModalScope::endDialogs(const QWidget *w)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    QList<QPointer<QDialog>> found;
    for (QWidget *top : windows) {
        QDialog *d = qobject_cast<QDialog *>(top);
        if (d && d->isVisible() && d->isModal() && (!w || inside(d->parentWidget(), w)))
            found.append(d);
    }
    for (const QPointer<QDialog> &d : qAsConst(found))
        if (d)
            d->reject();
}

TModalNotifier *TModalScope::notifier()
{
    // Lives as long as the process; never deleted, so that no window's
    // connection to it outlives it.
    static TModalNotifier *n = new TModalNotifier();
    return n;
}
