#ifndef WDEVNETCHRTP_H
#define WDEVNETCHRTP_H

#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

class QSpinBox;

// The six RTP streams of a channel (6 x 10 bytes): five data streams of a
// radio channel, the monitor stream of a service channel. Source ports live
// in the UDP port table (rows 3-8) and only pass through this page.
class WDevNetChRtp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChRtp(QWidget *parent, int channelType, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgPortSrc(quint8 row, quint16 port);
    void sgPortDst(quint8 row, quint16 port);

public slots:
    void slMode(NetMode m);
    void slProtocol(NetProtocol p);
    void slPortSrc(quint8 row, quint16 port);
    void slPortDst(quint8 row, quint16 port);

private slots:
    void chgPortSrc(int stream);
    void chgPortDst(int stream);

private:
    void layStreamSections();
    void layServerSection();
    void setStreamDefault(int stream);

    int channelType;
    QWidget *headerSection;
    QWidget *streamSection;
    QWidget *monitorSection;
    QWidget *serverSection;
    QSpinBox *srcSpins[NetCh::RtpStreams];
    QSpinBox *dstSpins[NetCh::RtpStreams];
    QSpinBox *ptSpins[NetCh::RtpStreams];
    QSpinBox *rtcpSpins[NetCh::RtpStreams];
    quint16 reservedWords[NetCh::RtpStreams] = {};
    int protocol = NetProtocolNone;
    int mode = NetServer;
};

// UDP ports of the four radio applications (4 x 4 bytes), UDP rows 9-12.
// Only a radio's own link over TCP uses them; elsewhere the page answers
// every application row with 0.
class WDevNetChMot : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChMot(QWidget *parent, int channelType, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgPortSrc(quint8 row, quint16 port);

public slots:
    void slProtocol(NetProtocol p);
    void slPortSrc(quint8 row, quint16 port);
    void slPortDst(quint8 row, quint16 port);

private slots:
    void chgPort(int entry);

private:
    static constexpr int Apps = 4;
    void applyProtocol();

    int channelType;
    int protocol = NetTcpRtp;
    QWidget *headerSection;
    QWidget *appSection;
    QSpinBox *appSpins[Apps];
    quint16 reservedWords[Apps] = {};
};

#endif // WDEVNETCHRTP_H
