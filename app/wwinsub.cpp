#include "app/wwinsub.h"

#include "app/textroom.h"
#include "app/tmodalscope.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

WWinSub::WWinSub(QWidget *parent, int winId, int width, int height)
    : QMdiSubWindow(nullptr, Qt::WindowFlags())
{
    setParent(parent);
    setCursor(Qt::ArrowCursor);
    setContentsMargins(0, 0, 0, 0);
    setMinimumSize(width, height);
    resize(width, height);
    // What follows the window's width (followWindowWidth) widens from here.
    setProperty("z740BuiltWidth", width);
    this->winId = winId;
    // The standard close key belongs to the main window's "Закрыть...": the
    // system menu's own close action would make it ambiguous, and then do
    // nothing, while a child window has the focus. The menu item stays.
    if (QMenu *menu = systemMenu()) {
        const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
        for (QAction *act : menu->actions())
            for (const QKeySequence &key : act->shortcuts())
                if (closeKeys.contains(key)) {
                    act->setShortcuts(QList<QKeySequence>());
                    break;
                }
    }
}

void WWinSub::detach()
{
}

void WWinSub::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit sgClose(winId);
}

void WWinSub::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    fitTextRoom(this);
}

void WWinSub::slQuit()
{
    emit sgClose(winId);
}

QWidget *WWinSub::createGrid(QList<double> ratios)
{
    QWidget *grid = new QWidget(this);
    QGridLayout *layout = new QGridLayout();
    const int w = contentsRect().width() - 10;
    grid->setFixedWidth(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setCursor(Qt::ArrowCursor);
    grid->setLayout(layout);
    layout->setContentsMargins(2, 2, 2, 0);
    // A caption and its field a character apart.
    layout->setHorizontalSpacing(textGap(grid));
    layout->setVerticalSpacing(2);
    for (int i = 0; i < ratios.size(); ++i)
        layout->setColumnMinimumWidth(i, int(w * ratios.at(i)));
    return grid;
}

void WWinSub::addGridRow(QWidget *grid, const QString &label, QWidget *field)
{
    if (!grid)
        return;
    QGridLayout *layout = qobject_cast<QGridLayout *>(grid->layout());
    if (!layout)
        return;
    const int row = layout->rowCount();
    if (!label.isEmpty())
        layout->addWidget(new QLabel(label, grid), row, 0, Qt::AlignLeft);
    if (field)
        layout->addWidget(field, row, 1, Qt::AlignLeft);
    layout->setRowMinimumHeight(row, 20);
}

void WWinSub::addSeparator()
{
    QFrame *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 0, contentsRect().width() - 10, 2);
    addFixedWidget(line);
}

void WWinSub::addFixedWidget(QWidget *w)
{
    if (!w)
        return;
    const int h = w->sizeHint().height();
    w->setMinimumHeight(h);
    w->setMaximumHeight(h);
    QBoxLayout *box = qobject_cast<QBoxLayout *>(layout());
    if (!box) {
        // The document-area frame normally provides a vertical box; make one
        // if a derived window removed it.
        if (layout())
            delete layout();
        box = new QVBoxLayout();
        box->setContentsMargins(0, 0, 0, 0);
        setLayout(box);
    }
    box->addWidget(w, 4);
    w->show();
    box->update();
}

QString WWinSub::askOpenFileName(const QString &caption, const QString &filter)
{
    return askFileName(this, TFileAsk::Open, caption, QString(), filter.split(QStringLiteral(";;")));
}
