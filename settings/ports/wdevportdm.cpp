#include "settings/ports/wdevportpages.h"

#include "device/tdevcfg.h"
#include "settings/ports/wdevportdmpar.h"
#include "settings/ports/wdevportpin.h"

WDevPortDm::WDevPortDm(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxModel | BoxIpControl | BoxPowerIn | BoxLevel | BoxSync | BoxRelay,
                {{0, tr("Не определен")}, {5, QStringLiteral("MOTOROLA DM2600")},
                 {6, QStringLiteral("MOTOROLA DM4000")}});
    const int block = CfgMap::PortDmOffset;
    addPage(0, new WDevPortDmPar(parent, level), block);
    addPage(1, new WDevPortDmPin(parent, level), block);
    defaultModel = 6;
    setDefault();
}

void WDevPortDm::setModelDefault(int model)
{
    setPowerIn(1);
    setVoltage(DefaultVolts);
    setLevel(Level80mV, model == 0);
}
