#include "link/tlink.h"

#include <cstring>

#include "link/tlinkmsg.h"

TLink::TLink(QObject *parent, int mode, const TLinkCfg *cfg)
    : QObject(parent), mode(mode)
{
    if (cfg)
        open(*cfg);
    else
        setDefaults(settings);
}

TLink::~TLink()
{
    close();
    receivers.clear();
}

void TLink::setDefaults(TLinkCfg &cfg)
{
    linkCfgDefaults(&cfg);
}

void TLink::open(const TLinkCfg &cfg)
{
    close();
    std::memcpy(&settings, &cfg, sizeof(settings));
}

void TLink::close()
{
}

void TLink::getSettings(TLinkCfg &out) const
{
    std::memcpy(&out, &settings, sizeof(out));
}

void TLink::setMode(int m)
{
    mode = m;
}

bool TLink::isOpen() const
{
    return thread != nullptr;
}

bool TLink::isConnected() const
{
    return false;
}

void TLink::addReceiver(int winId, WWinData *w)
{
    if (!receivers.contains(winId))
        receivers.insert(winId, w);
}

void TLink::removeReceiver(int winId)
{
    receivers.remove(winId);
}

bool TLink::queueRequest(bool link, int winId, quint8 module, quint8 kind, quint8 index,
                         quint16 len, quint16 replyLen, const void *data, bool track)
{
    return false;
}

bool TLink::request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                    quint16 replyLen, const void *data, bool track)
{
    return queueRequest(false, winId, module, kind, index, len, replyLen, data, track);
}

bool TLink::requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                        quint16 replyLen, const void *data)
{
    return queueRequest(true, winId, module, kind, index, len, replyLen, data, false);
}

bool TLink::readMessage(QString &text)
{
    return false;
}

void TLink::slConnect()
{
    emit sgConnect();
}

void TLink::slMessage()
{
    emit sgMessage();
}

void TLink::slRead()
{
}
