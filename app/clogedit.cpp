#include "app/clogedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

QSize CLogEdit::sizeHint() const
{
    return QSize(parentWidget() ? parentWidget()->width() : 0, 80);
}

QMenu *CLogEdit::buildContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    QAction *clearAct = menu->addAction(QPlainTextEdit::tr("Очистить"));
    QObject::connect(clearAct, &QAction::triggered, this, &CLogEdit::clear);
    return menu;
}

void CLogEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}
