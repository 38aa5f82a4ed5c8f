#ifndef WDEVNETCHADDR_H
#define WDEVNETCHADDR_H

#include "settings/common/tipaddredit.h"
#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

class MyComboBox;
class QLabel;
class QSpinBox;

// First page of a network link ("Сеть"): the whole link in user terms. It
// stores only the connection byte; the protocol, role, addressing and peer
// naming follow from the ports and flags the other pages report, and every
// change here goes out to those pages as signals.
class WDevNetChAddr : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChAddr(QWidget *parent, int channelType, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgProtocol(NetProtocol p);
    void sgMode(NetMode m);
    void sgDhcp(NetAddr a);
    void sgDns(IpAddrType t);
    void sgIpAddr(const QString &text);
    void sgIpMask(const QString &text);
    void sgIpGate(const QString &text);
    void sgAddrDst(const QString &text);
    void sgUdpPortSrc(quint8 row, quint16 port);
    void sgTcpPortSrc(quint8 row, quint16 port);
    void sgUdpPortDst(quint8 row, quint16 port);
    void sgTcpPortDst(quint8 row, quint16 port);

public slots:
    void slMode(NetMode m);
    void slIpAddr(const QString &text);
    void slIpMask(const QString &text);
    void slIpGate(const QString &text);
    void slAddrDst(const QString &text);
    void slUdpPortSrc(quint8 row, quint16 port);
    void slTcpPortSrc(quint8 row, quint16 port);
    void slUdpPortDst(quint8 row, quint16 port);
    void slTcpPortDst(quint8 row, quint16 port);

private slots:
    void chgConn(int index);
    void chgProtocol(int index);
    void chgMode(int index);
    void chgDhcp(int index);
    void chgDns(int index);
    void chgIpAddr(const QString &text);
    void chgIpMask(const QString &text);
    void chgIpGate(const QString &text);
    void chgAddrDst(const QString &text);
    void chgPortSrc(int port);
    void chgPortSrcRtp(int port);
    void chgPortDst(int port);
    void chgPortDstRtp(int port);

private:
    static constexpr int SectionCount = 8;
    // Removes the section and puts it back when the current choices show it.
    void placeSection(int key);
    int valueAt(const MyComboBox *combo, int index) const;
    MyComboBox *newCombo(QWidget *grid);
    TIpAddrEdit *newAddrEdit(QWidget *grid);
    void setPortLabels(NetProtocol p);

    int channelType;
    int tcpRow;
    QWidget *sections[SectionCount];
    MyComboBox *connection;
    MyComboBox *protocol;
    MyComboBox *role;
    MyComboBox *addressing;
    MyComboBox *dns;
    TIpAddrEdit *ipAddr;
    TIpAddrEdit *ipMask;
    TIpAddrEdit *ipGate;
    TIpAddrEdit *peer;
    QSpinBox *srcPort;
    QSpinBox *rtpSrcPort;
    QSpinBox *dstPort;
    QSpinBox *rtpDstPort;
    QLabel *srcPortLabel;
    QLabel *dstPortLabel;
};

#endif // WDEVNETCHADDR_H
