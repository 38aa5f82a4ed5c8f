/*
 * Sizes a plain text edit in whole text lines and adds a clearing entry to its context menu. The
 * same line height serves the preferred height and the bottom margin, which is worked out again at
 * each resize.
 */
#include "app/clogedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

namespace {
const int shownLines = 4;
} // namespace

int CLogEdit::lineHeight() const
{
    // As the text layout sets its lines: ascent and descent, no leading.
    return qMax(1, qCeil(QFontMetricsF(font()).ascent() + QFontMetricsF(font()).descent()));
}

QSize CLogEdit::sizeHint() const
{
    const int text = shownLines * lineHeight() + 2 * qCeil(document()->documentMargin());
    return QSize(parentWidget() ? parentWidget()->width() : 0, text + 2 * frameWidth());
}

void CLogEdit::resizeEvent(QResizeEvent *event)
{
    const QMargins was = viewportMargins();
    const int text = height() - 2 * frameWidth()
                     - (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0)
                     - 2 * qCeil(document()->documentMargin());
    // With 70 pixels for text and lines of 15, the remainder of 10 becomes the margin and four
    // lines show. lineHeight() is at least 1, so the division is defined.
    const int spare = text > 0 ? text % lineHeight() : 0;
    // New margins resize the viewport, which can bring another resize event; setting them only on
    // a change ends that loop.
    if (spare != was.bottom())
        setViewportMargins(0, 0, 0, spare);
    QPlainTextEdit::resizeEvent(event);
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
    // exec() returns once the menu has closed, so the menu can be deleted right after.
    menu->exec(event->globalPos());
    delete menu;
}
