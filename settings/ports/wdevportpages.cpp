/*
 * Configures the mode pages: which common boxes each has, which models it offers, which sub-pages
 * edit which block of the record, and what a model choice presets or locks. The constructors share
 * one order: buildCommon, then addPage, then defaultModel where it is set, and setDefault last,
 * since it works on everything made before. From then on the base class drives the pages and calls
 * setModelDefault after resetting the common boxes, so those functions state only what differs
 * from the reset state.
 */
#include "settings/ports/wdevportpages.h"

#include "device/tdevcfg.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/wdevportgmppar.h"
#include "settings/ports/wdevportgmrpar.h"
#include "settings/ports/wdevportioch.h"
#include "settings/ports/wdevportiopar.h"
#include "settings/ports/wdevportmicpar.h"
#include "settings/ports/wdevportpin.h"
#include "settings/ports/wdevportreppar.h"

#include <QDoubleSpinBox>

namespace {
constexpr int Full = WDevPortModel::BoxModel | WDevPortModel::BoxIpControl | WDevPortModel::BoxPowerOut
                     | WDevPortModel::BoxPowerIn | WDevPortModel::BoxLevel | WDevPortModel::BoxSync
                     | WDevPortModel::BoxRelay;
} // namespace

// The numbers go into byte 1 of the record and are also tested by setModelDefault and by the
// contact defaults, so an entry must keep its code even if the list is reordered.
QList<PortModelItem> radioModels()
{
    return {{0, WDevPortModel::tr("Не определен")}, {1, QStringLiteral("MOTOROLA CM")},
            {2, QStringLiteral("MOTOROLA GM")}, {3, QStringLiteral("MOTOROLA GM350")},
            {4, QStringLiteral("MOTOROLA DM1400/1600")}, {5, QStringLiteral("MOTOROLA DM2600")},
            {6, QStringLiteral("MOTOROLA DM4000")}, {7, QStringLiteral("HYTERA HM785/685")}};
}

WDevPortAud::WDevPortAud(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxIpControl | BoxPowerOut | BoxPowerIn | BoxLevel);
    // Sub-pages are created on the mode selector, not on this page, so they do not go with it as
    // Qt children; the base destructor deletes them.
    addPage(0, new WDevPortAudPar(parent, level), CfgMap::PortAudOffset);
    setDefault();
}

void WDevPortAud::setModelDefault(int model)
{
    Q_UNUSED(model);
    setLevel(Level350mV, true);
    // Power input is off after a reset, so 9.5 V is only a preset in a locked box: 0 is stored
    // until the input is switched on.
    setVoltage(DefaultVolts);
}

WDevPortGmp::WDevPortGmp(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxModel | BoxIpControl | BoxPowerIn | BoxSync,
                {{0, tr("Не определен")}, {1, QStringLiteral("DI740VER.01")}});
    WDevPortGmpPar *par = new WDevPortGmpPar(parent, level);
    addPage(0, par, CfgMap::PortGmpOffset);
    // Size changes of the sub-page travel from here through slAdjSize to the mode selector, which
    // emits them again for the window.
    connect(par, &WDevPortGmpPar::sgAdjSize, this, &WDevPortGmp::slAdjSize);
    defaultModel = 1;
    setDefault();
}

void WDevPortGmp::setModelDefault(int model)
{
    // Model 1 needs the input switched on here because reset has just switched it off; this also
    // unlocks the voltage box.
    setPowerIn(model == 1 ? 1 : 0);
    setVoltage(DefaultVolts);
}

WDevPortGmr::WDevPortGmr(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxModel | BoxIpControl | BoxPowerIn | BoxLevel | BoxSync | BoxRelay,
                {{0, tr("Не определен")}, {1, QStringLiteral("DA700ROV.01")}});
    addPage(0, new WDevPortGmrPar(parent, level), CfgMap::PortGmrOffset);
    defaultModel = 1;
    setDefault();
}

void WDevPortGmr::setModelDefault(int model)
{
    // The power input stays as it is and cannot be changed here.
    powerInBox->setEnabled(false);
    setVoltage(7.5);
    // Has to follow the reset, whose setPowerIn locks the voltage box as the input is off. The
    // boxes are used without null checks, so this page must keep BoxPowerIn in its flags.
    voltageBox->setEnabled(model == 0);
    setLevel(Level80mV, model == 0);
}

WDevPortMic::WDevPortMic(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxModel | BoxIpControl | BoxLevel,
                {{0, tr("Не определен")}, {1, QStringLiteral("ZI700ROR.01")}, {2, QStringLiteral("KZ700MIC.02")},
                 {3, QStringLiteral("KZ700MIC.03")}, {4, QStringLiteral("KZ700MIC.04")}});
    addPage(0, new WDevPortMicPar(parent, level), CfgMap::PortMicOffset);
    // Both sub-pages get the same block address and share the block, so each has to leave the
    // other's bytes alone.
    addPage(1, new WDevPortMicPin(parent, level), CfgMap::PortMicOffset);
    defaultModel = 3;
    setDefault();
}

void WDevPortMic::setModelDefault(int model)
{
    // Only the undefined model leaves the level to the user; the known ones fix it at 350 mV.
    if (model == 0)
        setLevel(Level80mV, true);
    else
        setLevel(Level350mV, false);
}

WDevPortRep::WDevPortRep(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(Full, radioModels());
    addPage(0, new WDevPortRepPar(parent, level), CfgMap::PortRepOffset);
    addPage(1, new WDevPortRepPin(parent, level), CfgMap::PortRepOffset);
    defaultModel = 4;
    setDefault();
}

void WDevPortRep::setModelDefault(int model)
{
    setLevel(Level80mV, model == 0);
    // For model 0 the input stays off, as reset left it. The default model 4 therefore stores 0x1A
    // in byte 2: output off 2, input on 0x08, 80 mV 0x10.
    if (model != 0)
        setPowerIn(1);
    setVoltage(DefaultVolts);
}

WDevPortIo::WDevPortIo(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(Full, radioModels());
    addPage(0, new WDevPortIoPar(parent, level), CfgMap::PortIoOffset);
    addPage(1, new WDevPortIoPin(parent, level), CfgMap::PortIoOffset);
    addPage(2, new WDevPortIoCh(parent, level), CfgMap::PortIoOffset);
    defaultModel = 0;
    setDefault();
}

void WDevPortIo::setModelDefault(int model)
{
    // Model 6 is the exception among the defined models: its level is fixed at 10 mV and its power
    // input stays off, which gives 0x02 in byte 2. Models 1-5 and 7 get 80 mV, locked, with the
    // input on. Model 0 gets 80 mV, editable, with the input off.
    if (model == 6) {
        setLevel(Level10mV, false);
    } else {
        setLevel(Level80mV, model == 0);
        if (model != 0)
            setPowerIn(1);
    }
    setVoltage(DefaultVolts);
}
