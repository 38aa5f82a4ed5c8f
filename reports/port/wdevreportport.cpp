/*
 * Polls one radio port and sorts its replies into report pages. Each tick asks for the port record
 * first and, in service mode with a radio on the port, for the radio's XCMP, XNL, network and USB
 * records. A reply is then checked and turned into a key, and a page for a new key is picked from
 * the code and command packed inside it. The mode word kept from the last port record ties these
 * steps together: it limits what is asked, which replies are let in and which class shows the port
 * record.
 */
#include "reports/port/wdevreportport.h"

#include "reports/net/wdevreportnet.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportportext.h"
#include "reports/port/wdevreportportmodes.h"
#include "source/accessmode.h"

#include <QTabWidget>

namespace {

enum : quint8 {
    PortNetCode0 = 19,
    PortNetCode1 = 20,
    PortCode = 21,
    PortUsbCode = 22
};

enum : quint8 {
    PortResetCommand = 0,
    PortRecordCommand = 1,
    PortXnlCommand = 2,
    PortXcmpCommand = 3
};

enum : quint8 {
    PortNetReset = 1,
    PortNetTcp = 11,
    PortNetTcpReset = 12
};

WReportPoll::Params portWindowParams()
{
    WReportPoll::Params p;
    p.code = -1; // codes 19 to 22, checked by the key
    p.growth = WReportPoll::FitOnNewPage;
    return p;
}

// Network commands whose first payload byte names the network channel.
bool portNetChannelCommand(quint8 command)
{
    return command == 9 || command == 11 || command == 13;
}

} // namespace

WDevReportPort::WDevReportPort(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WReportPoll(parent, winId, link, mode, portWindowParams()), portWord(ReportPortModeUnknown)
{
}

quint32 WDevReportPort::replyKeyOf(quint16 code, quint8 command, quint8 index, quint8 channel)
{
    // The casts to 32 bits come before the shifts, so a channel of 128 or more cannot run into the
    // sign bit of an int. Code 19, command 11, index 0 and channel 2 give 0x02000B13.
    return quint32(code & 0xFF) | (quint32(command) << 8) | (quint32(index) << 16) | (quint32(channel) << 24);
}

bool WDevReportPort::radioPort() const
{
    // Only the low byte counts here; a change of model alone leaves this answer as it was, though
    // it still clears the pages in replyKey.
    const quint8 portMode = quint8(portWord & 0xFF);
    return portMode == PortRecordMode::Apx || portMode == PortRecordMode::Dm;
}

void WDevReportPort::requestPort(quint8 command)
{
    request(PortCode, command, port());
}

void WDevReportPort::requestUsb(quint8 command)
{
    request(PortUsbCode, command, port());
}

void WDevReportPort::requestNet(quint8 command, quint8 index, quint8 value)
{
    // Only ports 0 and 1 have a network code, so for a higher port the request is dropped silently
    // and callers need no test of their own.
    if (port() > 1)
        return;
    request(port() == 0 ? PortNetCode0 : PortNetCode1, command, index, QByteArray(1, char(value)));
}

void WDevReportPort::poll()
{
    // Asked in every mode, because this record is the only source of the mode word. Until the
    // first one arrives the low byte is 8, which is no radio mode, so the first tick ends at the
    // test below.
    requestPort(PortRecordCommand);
    if (accessMode() != ModeService || !radioPort())
        return;
    requestPort(PortXcmpCommand);
    requestPort(PortXnlCommand);
    requestNet(PortNetTcp, 0, 1);
    for (quint8 command : {7, 5, 4, 3, 2})
        requestNet(command, 0, 0);
    for (quint8 command : {3, 2, 1})
        requestUsb(command);
}

void WDevReportPort::resetRequests()
{
    requestPort(PortResetCommand);
    if (!radioPort())
        return;
    requestUsb(0);
    requestNet(PortNetReset, 0, 0);
    requestNet(PortNetTcpReset, 0, 1);
}

bool WDevReportPort::replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key)
{
    // The radio's records (network, USB, XNL, XCMP) are asked only while the
    // port serves a radio; replies of an earlier tick that arrive after the
    // port changed mode would bring back pages of the old mode.
    const bool radioRecord = header.module == PortNetCode0 || header.module == PortNetCode1
                             || header.module == PortUsbCode
                             || (header.module == PortCode && header.kind != PortRecordCommand
                                 && header.kind != PortResetCommand);
    if (radioRecord && !radioPort())
        return false;
    quint8 channel = 0;
    switch (header.module) {
    case PortNetCode0:
    case PortNetCode1:
        if (portNetChannelCommand(header.kind)) {
            // The channel byte moves from the payload into the key: each channel gets a key of its
            // own, and the page reads a payload that starts at the record itself.
            channel = quint8(payload.at(0));
            payload.remove(0, 1);
        }
        break;
    case PortCode:
        if (header.kind == PortRecordCommand) {
            quint16 word = 0;
            if (portModeWord(payload, word) && word != portWord) {
                // The key of a port record does not hold the mode, so a page of the old mode would
                // otherwise stay under the same key. The new word has to be stored before the key
                // is returned, since newPage reads it to choose the class.
                clearPages();
                portWord = word;
            }
        }
        break;
    case PortUsbCode:
        break;
    default:
        return false;
    }
    key = replyKeyOf(header.module, header.kind, header.index, channel);
    return true;
}

TReportView *WDevReportPort::newPage(quint32 key)
{
    const quint8 code = quint8(key & 0xFF);
    const quint8 command = quint8((key >> 8) & 0xFF);
    QWidget *tabs = tabWidget();
    switch (code) {
    case PortNetCode0:
    case PortNetCode1:
        // The port's network shows the MAC, ARP, IP, socket and DHCP pages
        // of the controller's own network, and its TCP connection.
        if (command >= 2 && command <= 7)
            return newNetPage(command, tabs, accessMode());
        // Network commands outside 2 to 7 and 11 get no page, even when replyKey accepted them.
        return command == PortNetTcp ? newPortExtraPage(code, command, tabs, accessMode()) : nullptr;
    case PortCode:
        if (command == PortRecordCommand)
            return newPortModePage(quint8(portWord & 0xFF), tabs, accessMode());
        return newPortExtraPage(code, command, tabs, accessMode());
    case PortUsbCode:
        return newPortExtraPage(code, command, tabs, accessMode());
    default:
        return nullptr;
    }
}
