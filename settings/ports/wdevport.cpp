#include "settings/ports/wdevport.h"

#include "app/textroom.h"
#include "device/tdevcfg.h"
#include "settings/common/wsettingsform.h"
#include "settings/common/wsettingswarn.h"
#include "settings/ports/wdevportmode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {
constexpr int Width = 410;
constexpr int Height = 385;
} // namespace

WDevPort::WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode)
    : WWinSub(parent, winId, Width, Height), record(reinterpret_cast<quint8 *>(port)), accessMode(mode)
{
    setWindowIcon(QIcon(":/images/radio_port.png"));
    QWidget *body = new QWidget(this);
    QVBoxLayout *v = new QVBoxLayout(body);
    v->setContentsMargins(7, 5, 7, 5);
    v->setSpacing(2);

    SettingsButtons buttons;
    QWidget *panel = createButtonRow(body, Width, &buttons);
    QPushButton *reset = buttons.reset;
    QPushButton *save = buttons.save;
    QPushButton *quit = buttons.quit;

    tabs = new QTabWidget(body);
    tabs->setDocumentMode(true);
    tabs->setTabShape(QTabWidget::Triangular);
    tabsHeight = 345 - panel->height();
    tabs->setMinimumSize(Width - 30, tabsHeight);
    tabs->resize(Width - 30, tabsHeight);
    v->addWidget(tabs);
    v->addWidget(panel);
    setWidget(body);
    connect(reset, SIGNAL(clicked()), this, SLOT(slDefault()));
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
    connect(save, SIGNAL(clicked()), this, SLOT(slSave()));

    modeSel = new WDevPortMode(tabs, record, accessMode);
    if (accessMode == 0) {
        if (record)
            modeSel->saveDefaults(record);
        // Never a tab: it is not shown loose over the tab bar either.
        modeSel->hide();
        close();
        return;
    }
    tabs->addTab(modeSel, modeSel->objectName());
    connect(modeSel, SIGNAL(sgAdjSize()), this, SLOT(slAdjSize()));
    if (record)
        modeSel->load(record);
    // Connected after loading: opening the window tells nobody.
    connect(modeSel, SIGNAL(sgMode()), this, SLOT(slMode()));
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

void WDevPort::slSave()
{
    // A refusal leaves the record as it was.
    if (!storeThroughCopy<CfgMap::PortSize>(record, [this](quint8 *copy) { return modeSel->store(copy); })) {
        warnInvalidParams(this);
        return;
    }
    emit sgClose(winId);
}

void WDevPort::slDefault()
{
    modeSel->setDefault();
}

void WDevPort::slMode()
{
    emit sgMode(winId);
}

void WDevPort::slAdjSize()
{
    // Back to the window's own height first: what a page of an earlier mode
    // or model needed (the GM panel's button grid) no longer holds it. Pages
    // made while the window was taller take the room they get now where
    // their rows fit it.
    setMinimumHeight(Height);
    tabs->setMinimumHeight(tabsHeight);
    tabs->setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), Height);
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
    tabs->adjustSize();
    tabs->setMinimumHeight(tabs->sizeHint().height());
    adjustSize();
    const QSize hint = sizeHint();
    if (hint.height() > Height) {
        setMinimumSize(hint);
    } else {
        setMinimumHeight(Height);
        resize(hint.width(), Height);
    }
    // The contents take the window's new size at once.
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    refitTextRoom(this);
}
