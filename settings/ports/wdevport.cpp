#include "settings/ports/wdevport.h"

#include "app/textroom.h"
#include "device/tdevcfg.h"
#include "settings/common/wsettingswarn.h"
#include "settings/ports/wdevportmode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QTabWidget>

WDevPort::WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode)
    : WDevCfgWin(parent, winId, mode), record(reinterpret_cast<quint8 *>(port))
{
    setWindowIcon(QIcon(":/images/radio_port.png"));
    tabs = setPagesBody(QTabWidget::Triangular);
    modeSel = new WDevPortMode(tabs, record, accessMode);
    finishConstruction();
}

void WDevPort::loadRecord()
{
    tabs->addTab(modeSel, modeSel->objectName());
    connect(modeSel, &WDevPortMode::sgAdjSize, this, &WDevPort::slAdjSize);
    if (record)
        modeSel->load(record);
    // Connected after loading: opening the window tells nobody.
    connect(modeSel, &WDevPortMode::sgMode, this, &WDevPort::slMode);
}

void WDevPort::storeRecord()
{
    if (record)
        modeSel->saveDefaults(record);
    // Never a tab: it is not shown loose over the tab bar either.
    modeSel->hide();
}

WDevPort::~WDevPort()
{
    tabs->clear();
    delete modeSel;
}

quint16 WDevPort::mode() const
{
    return modeSel->mode();
}

bool WDevPort::saveRecord()
{
    return storeThroughCopy<CfgMap::PortSize>(record, [this](quint8 *copy) { return modeSel->store(copy); });
}

void WDevPort::slDefault()
{
    modeSel->setDefault();
}

QByteArray WDevPort::storedBytes() const
{
    // The store runs on a copy: the record and the widgets stay as they are.
    if (!record)
        return QByteArray();
    QByteArray copy(reinterpret_cast<const char *>(record), CfgMap::PortSize);
    return modeSel->store(reinterpret_cast<quint8 *>(copy.data())) ? copy : QByteArray();
}

void WDevPort::noteOpened()
{
    WDevCfgWin::noteOpened();
    pageRebuilt = false;
}

bool WDevPort::holdsUnsavedEdits() const
{
    return WDevCfgWin::holdsUnsavedEdits() && (!pageRebuilt || storesOtherwise());
}

void WDevPort::slMode()
{
    pageRebuilt = true;
    emit sgMode(winId);
}

void WDevPort::slAdjSize()
{
    // A page made while the window was taller takes the room it gets now
    // where its rows fit it.
    if (layout())
        layout()->activate();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(tabs, &relayout);
    if (QWidget *stack = tabs->currentWidget() ? tabs->currentWidget()->parentWidget() : nullptr) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            const int need = page->layout() ? page->layout()->totalMinimumSize().height() : 0;
            if (page->minimumHeight() > stack->height() && need <= stack->height())
                page->setMinimumHeight(stack->height());
        }
    }
    // The window takes the size of what the new mode or model shows,
    // smaller or larger.
    fitToContents();
    refitTextRoom(this);
}
