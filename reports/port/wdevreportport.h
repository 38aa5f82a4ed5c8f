#ifndef WDEVREPORTPORT_H
#define WDEVREPORTPORT_H

#include "reports/common/wreportpoll.h"

// Statistics of one radio port (window kind 20, the port in bits 16-23 of
// the id): the port record once a second, its page chosen by the port's
// mode; in the full service mode, for a port serving an APX or DM radio,
// also the radio's XNL and XCMP state, the counters of the port's own
// network (module 19 for port 0, 20 for port 1) and its USB host driver.
// A port record whose mode word (mode and model) differs from the kept one
// clears every page; they come back as replies arrive.
class WDevReportPort : public WReportPoll
{
    Q_OBJECT

public:
    WDevReportPort(QWidget *parent, int winId, TLinkPort *link, int mode);

    // Mode in the low byte, model in the high byte; 0x0908 until a port
    // record tells it.
    quint16 modeWord() const { return portWord; }
    quint8 port() const { return windowIndex(); }

    // Reply key: code | command << 8 | index << 16, the network channel in
    // bits 24-31 for network commands 9, 11 and 13.
    static quint32 replyKeyOf(quint16 code, quint8 command, quint8 index, quint8 channel = 0);

protected:
    void poll() override;
    void resetRequests() override;
    bool replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key) override;
    TReportView *newPage(quint32 key) override;

private:
    bool radioPort() const;
    void requestPort(quint8 command);
    void requestUsb(quint8 command);
    void requestNet(quint8 command, quint8 index, quint8 value);

    quint16 portWord;
};

#endif // WDEVREPORTPORT_H
