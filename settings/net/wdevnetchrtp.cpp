/*
 * Edits the UDP ports and stream parameters of a channel's RTP streams, and on a second page the
 * ports of four radio applications. Both pages depend on the channel type and the announced
 * protocol, which decide the sections that are enabled; a disabled section reports port 0 for its
 * rows. Ports travel by signal and slot as a table row plus a value, and the row minus the first
 * row of the group gives the array index. Protocol, and for the streams also the mode, must arrive
 * before load or store, because with no enabled section load falls back to defaults and store
 * leaves the record alone.
 */
#include "settings/net/wdevnetchrtp.h"

#include "settings/net/netchwidgets.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QSpinBox>

namespace {
// Fields of an RTP stream entry.
constexpr int RtpFlags = 0, RtpDst = 2, RtpPt = 4, RtpRtcp = 6, RtpReserved = 8;
// Set in an entry when the controller is the server; the entry's destination port is then written
// as 0.
constexpr quint16 RtpServer = 0x0001;
constexpr int FirstRow = NetCh::RowRtpAudio;
// Index of the monitor stream, the last of the six. Entries 0 to 4 are data streams, so loops up
// to this value cover just those.
constexpr int Monitor = 5;
// Fields of an application entry.
constexpr int AppEntrySize = 4, AppPort = 0, AppReserved = 2;
constexpr int FirstAppRow = NetCh::RowMotArs;

void addCaption(QWidget *grid, int column, const QString &text)
{
    WDevPage::addAt(grid, column, new QLabel(text, grid), column ? Qt::AlignHCenter : Qt::AlignLeft);
}
} // namespace

// RTP streams.

WDevNetChRtp::WDevNetChRtp(QWidget *parent, int channelType, int level)
    : WDevPage(parent, level), channelType(channelType)
{
    QVector<double> ratios{0.4, 0.2, 0.2, 0.2};
    headerSection = createGrid(ratios);
    addCaption(headerSection, 0, tr("Наименование"));
    addCaption(headerSection, 1, "UDP " + tr("порт"));
    addCaption(headerSection, 2, "PT " + tr("данных"));
    addCaption(headerSection, 3, "RTPC " + tr("таймер"));
    addCaption(headerSection, 0, "RTP " + tr("потока"));
    addCaption(headerSection, 1, QStringLiteral("1025-65535"));
    addCaption(headerSection, 2, QStringLiteral("96-107"));
    addCaption(headerSection, 3, "1-100" + tr("сек."));
    addSection(headerSection);
    addSeparator();

    streamSection = createGrid(ratios);
    monitorSection = createGrid(ratios);
    const QString names[NetCh::RtpStreams] = {tr("Аудио"), QStringLiteral("ARS"), QStringLiteral("TMS"),
                                              QStringLiteral("Location"), QStringLiteral("Telemetry"),
                                              tr("Сервис монитор")};
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        // Data streams share one grid and the monitor stream has its own, because a channel shows
        // one or the other.
        QWidget *grid = i == Monitor ? monitorSection : streamSection;
        srcSpins[i] = newNetSpin(grid, 1025, 65535);
        ptSpins[i] = newNetSpin(grid, 96, 127);
        rtcpSpins[i] = newNetSpin(grid, 1, 100);
        addCaption(grid, 0, names[i]);
        addAt(grid, 1, srcSpins[i], Qt::AlignHCenter);
        addAt(grid, 2, ptSpins[i], Qt::AlignHCenter);
        addAt(grid, 3, rtcpSpins[i], Qt::AlignHCenter);
    }

    QVector<double> serverRatios{0.4, 0.6};
    serverSection = createGrid(serverRatios);
    addTitle(serverSection, "UDP " + tr("порты RTP потоков сервера") + ", 1025-65535");
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        dstSpins[i] = newNetSpin(serverSection, 1025, 65535);
        // The box still exists and keeps a value, since loading, storing and the port slots treat
        // all six streams alike.
        if (i == Monitor)
            dstSpins[i]->hide(); // the monitor stream has no server port row
        else
            addRow(serverSection, names[i], dstSpins[i]);
    }
    for (QWidget *s : {streamSection, monitorSection, serverSection}) {
        s->setEnabled(false);
        s->hide();
    }

    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        // The index is captured by value, as the loop variable is gone when the signal arrives.
        connect(srcSpins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, [this, i]() { chgPortSrc(i); });
        connect(dstSpins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, [this, i]() { chgPortDst(i); });
    }
    protocol = NetProtocolNone;
    mode = NetServer;
    setObjectName(QStringLiteral("RTP"));
    setDefault();
}

// Takes both sections out and puts back at most one: the data streams for a radio channel or the
// monitor for a service channel, and only under NetTcpRtp. Other channel types get neither.
void WDevNetChRtp::layStreamSections()
{
    removeSection(streamSection);
    removeSection(monitorSection);
    streamSection->setEnabled(false);
    monitorSection->setEnabled(false);
    if (protocol == NetTcpRtp) {
        QWidget *shown = channelType == NetChRadio ? streamSection : channelType == NetChService ? monitorSection : nullptr;
        if (shown) {
            addSection(shown);
            shown->setEnabled(true);
        }
    }
    // Comes last because each report depends on the section state just set. On a radio channel
    // rows 3 to 7 send their ports and row 8 sends 0.
    for (int i = 0; i < NetCh::RtpStreams; ++i)
        chgPortSrc(i);
}

// Server ports matter only to a client, so the section is placed for that role alone, and its
// ports are reported once it is enabled.
void WDevNetChRtp::layServerSection()
{
    removeSection(serverSection);
    serverSection->setEnabled(false);
    if (mode == NetClient && protocol == NetTcpRtp) {
        addSection(serverSection);
        serverSection->setEnabled(true);
        for (int i = 0; i < NetCh::RtpStreams; ++i)
            chgPortDst(i);
    }
}

void WDevNetChRtp::chgPortSrc(int stream)
{
    const QWidget *section = stream == Monitor ? monitorSection : streamSection;
    emit sgPortSrc(quint8(FirstRow + stream), section->isEnabled() ? quint16(srcSpins[stream]->value()) : 0);
}

void WDevNetChRtp::chgPortDst(int stream)
{
    emit sgPortDst(quint8(FirstRow + stream), serverSection->isEnabled() ? quint16(dstSpins[stream]->value()) : 0);
}

void WDevNetChRtp::slProtocol(NetProtocol p)
{
    // There is no check for an unchanged protocol here, so a repeated announcement lays the
    // sections again and resends the ports.
    protocol = p;
    layStreamSections();
    layServerSection();
}

void WDevNetChRtp::slMode(NetMode m)
{
    mode = m;
    layServerSection();
}

void WDevNetChRtp::slPortSrc(quint8 row, quint16 port)
{
    // The range check also guards the array index: row 3 gives stream 0 and row 8 gives stream 5.
    if (row >= FirstRow && row < FirstRow + NetCh::RtpStreams)
        srcSpins[row - FirstRow]->setValue(port);
}

// Takes only the audio and monitor rows; the rows between them are ignored, and their boxes follow
// the audio port below service mode.
void WDevNetChRtp::slPortDst(quint8 row, quint16 port)
{
    if (row == FirstRow) {
        // An unchanged port ends here, which stops an echo of the page's own report and leaves the
        // other streams' ports as they are.
        if (dstSpins[0]->value() == port)
            return;
        dstSpins[0]->setValue(port);
        // Below the full service mode one server port serves all data streams.
        if (level != ModeService)
            for (int i = 1; i < Monitor; ++i)
                dstSpins[i]->setValue(port);
    } else if (row == FirstRow + Monitor) {
        dstSpins[Monitor]->setValue(port);
    }
}

// Laying the sections at the end sends the final ports again, including those of boxes whose value
// did not change and so sent no signal. Payload types run from 96 for stream 0 to 101 for stream
// 5.
void WDevNetChRtp::setDefault()
{
    const quint16 port = channelType == NetChRadio ? 30010 : channelType == NetChService ? 30100 : 0;
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        srcSpins[i]->setValue(port);
        ptSpins[i]->setValue(96 + i);
        rtcpSpins[i]->setValue(1);
        reservedWords[i] = 0;
        dstSpins[i]->setValue(port);
    }
    layStreamSections();
    layServerSection();
}

// Defaults for a single stream, chosen by the stream's index and not by the channel type, so that
// load can reset the group this channel does not use.
void WDevNetChRtp::setStreamDefault(int stream)
{
    const int port = stream == Monitor ? 30100 : 30010;
    srcSpins[stream]->setValue(port);
    dstSpins[stream]->setValue(port);
    ptSpins[stream]->setValue(96 + stream);
    rtcpSpins[stream]->setValue(1);
    reservedWords[stream] = 0;
}

void WDevNetChRtp::load(const quint8 *record)
{
    // With neither section enabled the channel does not use these streams, and the record is not
    // read.
    if (!streamSection->isEnabled() && !monitorSection->isEnabled()) {
        setDefault();
        return;
    }
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        const quint8 *e = record + NetCh::RtpEntrySize * i;
        ptSpins[i]->setValue(loadLe16(e + RtpPt));
        rtcpSpins[i]->setValue(loadLe16(e + RtpRtcp));
        reservedWords[i] = loadLe16(e + RtpReserved);
        // A server entry carries no destination port, so 30010 is offered in case the role changes
        // to client. The role itself comes from slMode, not from this flag.
        dstSpins[i]->setValue(loadLe16(e + RtpFlags) & RtpServer ? 30010 : loadLe16(e + RtpDst));
    }
    // All six entries were read above; the group whose section is off now gets its defaults in
    // place of what the record held.
    if (!streamSection->isEnabled())
        for (int i = 0; i < Monitor; ++i)
            setStreamDefault(i);
    if (!monitorSection->isEnabled())
        setStreamDefault(Monitor);
}

bool WDevNetChRtp::store(quint8 *record)
{
    if (!streamSection->isEnabled() && !monitorSection->isEnabled())
        return true;
    // Writes all six entries, also those of the group not shown. With 10 bytes each, stream 2
    // takes bytes 20 to 29. A client's entry 0 at its defaults holds the words 0, 30010, 96 and 1,
    // then the reserved word as loaded.
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        quint8 *e = record + NetCh::RtpEntrySize * i;
        const bool server = mode == NetServer;
        storeLe16(e + RtpFlags, server ? RtpServer : 0);
        storeLe16(e + RtpDst, !server && serverSection->isEnabled() ? quint16(dstSpins[i]->value()) : 0);
        storeLe16(e + RtpPt, quint16(ptSpins[i]->value()));
        storeLe16(e + RtpRtcp, quint16(rtcpSpins[i]->value()));
        storeLe16(e + RtpReserved, reservedWords[i]);
    }
    return true;
}

// Radio applications.

WDevNetChMot::WDevNetChMot(QWidget *parent, int channelType, int level)
    : WDevPage(parent, level), channelType(channelType)
{
    QVector<double> ratios = labelFieldRatios();
    headerSection = createGrid(ratios);
    addAt(headerSection, 0, new QLabel(tr("Наименование"), headerSection), Qt::AlignHCenter);
    addAt(headerSection, 1, new QLabel("UDP " + tr("порт"), headerSection), Qt::AlignHCenter);
    addAt(headerSection, 0, new QLabel("UDP " + tr("приложения"), headerSection), Qt::AlignHCenter);
    addAt(headerSection, 1, new QLabel(QStringLiteral("1025-65535"), headerSection), Qt::AlignHCenter);
    addSection(headerSection);
    addSeparator();

    appSection = createGrid(ratios);
    // The order is shared with linkPorts in setDefault, the record entries and the table rows:
    // index 0 is ARS with port 4005 in row 9.
    static const char *const labels[Apps] = {"ARS", "TMS", "Location", "Telemetry"};
    for (int i = 0; i < Apps; ++i) {
        appSpins[i] = newNetSpin(appSection, 1025, 65535);
        addAt(appSection, 0, new QLabel(QString::fromLatin1(labels[i]), appSection), Qt::AlignLeft);
        addAt(appSection, 1, appSpins[i], Qt::AlignHCenter);
    }
    addSection(appSection);
    appSection->setEnabled(false);

    for (int i = 0; i < Apps; ++i)
        connect(appSpins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, [this, i]() { chgPort(i); });
    setObjectName(tr("Приложения"));
    setDefault();
}

// Enables the boxes before reporting, because chgPort sends 0 for each row while the section is
// off.
void WDevNetChMot::applyProtocol()
{
    appSection->setEnabled(channelType == NetChDmLink && protocol == NetTcpRtp);
    for (int i = 0; i < Apps; ++i)
        chgPort(i);
}

void WDevNetChMot::chgPort(int entry)
{
    emit sgPortSrc(quint8(FirstAppRow + entry), appSection->isEnabled() ? quint16(appSpins[entry]->value()) : 0);
}

void WDevNetChMot::slProtocol(NetProtocol p)
{
    protocol = p;
    applyProtocol();
}

void WDevNetChMot::slPortSrc(quint8 row, quint16 port)
{
    if (row >= FirstAppRow && row < FirstAppRow + Apps)
        appSpins[row - FirstAppRow]->setValue(port);
}

void WDevNetChMot::slPortDst(quint8 row, quint16 port)
{
    // An application has one port box, so a destination port for its row lands in the same box as
    // a source port.
    slPortSrc(row, port);
}

void WDevNetChMot::setDefault()
{
    static const quint16 linkPorts[Apps] = {4005, 4007, 4001, 4008};
    for (int i = 0; i < Apps; ++i) {
        appSpins[i]->setValue(channelType == NetChDmLink ? linkPorts[i] : 0);
        reservedWords[i] = 0;
    }
    // Needed even when no value changed, so that the section state and the four reported rows are
    // up to date.
    applyProtocol();
}

void WDevNetChMot::load(const quint8 *record)
{
    // Only an enabled section takes ports from the record; otherwise the channel type's defaults
    // are set.
    if (!appSection->isEnabled()) {
        setDefault();
        return;
    }
    for (int i = 0; i < Apps; ++i) {
        // Unlike the RTP source ports, these ports are part of the record. Entry 2 has its port at
        // byte 8 and its reserved word at byte 10.
        appSpins[i]->setValue(loadLe16(record + AppEntrySize * i + AppPort));
        reservedWords[i] = loadLe16(record + AppEntrySize * i + AppReserved);
    }
}

bool WDevNetChMot::store(quint8 *record)
{
    if (!appSection->isEnabled())
        return true;
    for (int i = 0; i < Apps; ++i) {
        storeLe16(record + AppEntrySize * i + AppPort, quint16(appSpins[i]->value()));
        // The reserved word goes back as it was loaded, or as 0 after setDefault.
        storeLe16(record + AppEntrySize * i + AppReserved, reservedWords[i]);
    }
    return true;
}
