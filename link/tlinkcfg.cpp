#include "link/tlinkcfg.h"

#include <QtGlobal>
#include <cstring>

#include "source/termsettings.h"

namespace {

// Text into a fixed field, zero-padded (to be replaced by the shared field writer).
void putText(const QString &text, char *field, unsigned size)
{
    std::memset(field, 0, size);
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(field, utf8.constData(), qMin<unsigned>(size, unsigned(utf8.size())));
}

} // namespace

void linkCfgDefaults(TLinkCfg *cfg)
{
    std::memset(cfg, 0, sizeof(*cfg));
    cfg->kind = LinkKindNone;
    putText(QStringLiteral("----"), cfg->portName, sizeof(cfg->portName));
    TLinkRemoteCfg &r = cfg->remote;
    r.addressing = LinkAddrByName;
    r.localAddr = 0;
    r.controllerAddr = LinkDefaultControllerAddr;
    r.port = quint16(LinkDefaultPort);
    putText(QStringLiteral("Z740") + QStringLiteral("-0000"), r.controllerName, sizeof(r.controllerName));
    const TTermSettings &ts = TTermSettings::global();
    QString name, password, error;
    if (ts.text(QStringLiteral("account/defaultName"), &name, &error))
        putText(name, r.userName, sizeof(r.userName));
    else
        qWarning("link settings: %s", qPrintable(error));
    if (ts.text(QStringLiteral("account/defaultPassword"), &password, &error))
        putText(password, r.password, sizeof(r.password));
    else
        qWarning("link settings: %s", qPrintable(error));
}
