/*
 * Fills a settings record with the values of an unconfigured link, taking the user name and
 * password from the terminal settings file and the rest from constants.
 */
#include "link/tlinkcfg.h"

#include <QtGlobal>
#include <cstring>

#include "source/math/fields.h"
#include "source/termsettings.h"

void linkCfgDefaults(TLinkCfg *cfg)
{
    // Clears the reserved bytes and the text fields too, so a setting that cannot be read below
    // leaves its field empty rather than undefined.
    std::memset(cfg, 0, sizeof(*cfg));
    cfg->kind = LinkKindNone;
    strToField(QStringLiteral("----"), cfg->portName, sizeof(cfg->portName));
    TLinkRemoteCfg &r = cfg->remote;
    r.addressing = LinkAddrByName;
    r.localAddr = 0;
    r.controllerAddr = LinkDefaultControllerAddr;
    r.port = quint16(LinkDefaultPort);
    strToField(QStringLiteral("Z740") + QStringLiteral("-0000"), r.controllerName, sizeof(r.controllerName));
    const TTermSettings &ts = TTermSettings::global();
    QString name, password, error;
    if (ts.text(QStringLiteral("account/defaultName"), &name, &error))
        strToField(name, r.userName, sizeof(r.userName));
    else
        qWarning("link settings: %s", qPrintable(error));
    if (ts.text(QStringLiteral("account/defaultPassword"), &password, &error))
        strToField(password, r.password, sizeof(r.password));
    else
        qWarning("link settings: %s", qPrintable(error));
}
