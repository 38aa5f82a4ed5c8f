/*
 * Carries a settings window from construction to closing. A derived constructor ends with
 * finishConstruction, which fills the widgets or stores the defaults through the virtual load and
 * store methods; noteOpened then fixes the state that later questions about edits are compared
 * with. slSave stores through saveRecord and asks for the window to be closed only when that
 * succeeds.
 */
#include "settings/common/wdevcfgwin.h"

#include "app/tfitscroll.h"
#include "settings/common/wsettingsform.h"
#include "settings/common/wsettingswarn.h"
#include "source/accessmode.h"

#include <QPushButton>
#include <QVBoxLayout>

WDevCfgWin::WDevCfgWin(QWidget *parent, int winId, int mode)
    : WWinSub(parent, winId, WinWidth, WinHeight), accessMode(mode)
{
}

// Has to run from the derived constructor, once its widgets exist: during the base constructor the
// pure virtual calls below could not reach the derived class.
void WDevCfgWin::finishConstruction()
{
    if (accessMode == ModeDefaults) {
        storeRecord();
        close();
    } else {
        loadRecord();
    }
}

bool WDevCfgWin::saveRecord()
{
    storeRecord();
    return true;
}

void WDevCfgWin::noteOpened()
{
    if (accessMode == ModeDefaults)
        return;
    opened = TInputSnapshot(this);
    openedStore = storedBytes();
}

bool WDevCfgWin::storesOtherwise() const
{
    // Empty bytes count as a difference, even when both sides are empty.
    if (openedStore.isEmpty())
        return true;
    const QByteArray now = storedBytes();
    return now.isEmpty() || now != openedStore;
}

bool WDevCfgWin::holdsUnsavedEdits() const
{
    // Without a snapshot, as in defaults mode, there is nothing to compare and the answer is
    // false.
    return opened.isTaken() && !opened.shows(this);
}

void WDevCfgWin::slSave()
{
    if (!saveRecord()) {
        warnInvalidParams(this);
        return;
    }
    emit sgClose(winId);
}

QWidget *WDevCfgWin::buttonRow(QWidget *parent)
{
    SettingsButtons b;
    QWidget *row = createButtonRow(parent, WinWidth, &b);
    connect(b.reset, &QPushButton::clicked, this, &WDevCfgWin::slDefault);
    connect(b.save, &QPushButton::clicked, this, &WDevCfgWin::slSave);
    connect(b.quit, &QPushButton::clicked, this, &WDevCfgWin::slQuit);
    return row;
}

void WDevCfgWin::setFormBody(const QList<QWidget *> &sections)
{
    QWidget *row = buttonRow(this);
    setWidget(createFormBody(this, sections, row));
}

QTabWidget *WDevCfgWin::setPagesBody(QTabWidget::TabShape shape)
{
    QWidget *body = new QWidget(this);
    QVBoxLayout *v = new QVBoxLayout(body);
    v->setContentsMargins(7, 5, 7, 5);
    v->setSpacing(2);
    QWidget *row = buttonRow(body);
    QTabWidget *tabs = new QTabWidget(body);
    tabs->setDocumentMode(true);
    tabs->setTabShape(shape);
    // A button row 30 pixels high leaves the tabs at least 315.
    tabsHeight = 345 - row->height();
    tabs->setMinimumSize(WinWidth - 30, tabsHeight);
    keepBuiltMinimum(tabs);
    // The pages take their width from the tab widget as it is now.
    tabs->resize(tabs->minimumSize());
    // Where the window is smaller than the pages, they scroll; the button
    // row stays in view.
    v->addWidget(new TFitScroll(tabs, body), 1);
    v->addWidget(row);
    setWidget(body);
    return tabs;
}
