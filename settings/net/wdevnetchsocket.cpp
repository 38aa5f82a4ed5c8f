/*
 * Builds the two read-only port tables and carries their values between the record, the fields and
 * the sgPort signal. The fields themselves hold the state: load and setDefault write port text
 * into them, slPort overwrites single rows, and store parses the text back. The base constructor
 * leaves portEdits full of null pointers, so a derived constructor must fill it before setDefault,
 * load or store runs.
 */
#include "settings/net/wdevnetchsocket.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// A label and its read-only field in columns c, c + 1: column 0 opens a new
// row, a later column goes on the last row.
QLineEdit *addPortPair(QWidget *grid, int column, const QString &label)
{
    QLineEdit *field = new QLineEdit(grid);
    field->setFixedSize(60, 20);
    field->setReadOnly(true);
    QGridLayout *g = qobject_cast<QGridLayout *>(grid->layout());
    // Without a grid layout or with too few columns the field is returned unplaced but still owned
    // by grid, so portEdits never receives a null pointer from here.
    if (!g || column >= g->columnCount())
        return field;
    // With rowCount() at 5, column 0 gives row 5 and raises the count to 6; a following column 3
    // then also lands on row 5.
    const int row = column == 0 ? g->rowCount() : g->rowCount() - 1;
    g->addWidget(new QLabel(label, grid), row, column, Qt::AlignLeft);
    g->addWidget(field, row, column + 1, Qt::AlignLeft);
    return field;
}

} // namespace

WDevNetChSocket::WDevNetChSocket(QWidget *parent, int level, int rows)
    : WDevPage(parent, level), portEdits(rows, nullptr)
{
}

// Two passes: all fields are filled before the first signal, and the second pass reads the fields,
// not ports. If a receiver answers row 0 by pushing a port into row 4, that pushed port is what
// row 4 announces.
void WDevNetChSocket::showAndAnnounce(const quint16 *ports)
{
    for (int r = 0; r < portEdits.size(); ++r)
        portEdits[r]->setText(NetCh::portText(ports[r]));
    for (int r = 0; r < portEdits.size(); ++r)
        emit sgPort(quint8(r), NetCh::portFromText(portEdits[r]->text()));
}

void WDevNetChSocket::load(const quint8 *record)
{
    // Each row is announced as soon as it is shown, so a page that answers
    // changes the field before the next row is read.
    for (int r = 0; r < portEdits.size(); ++r) {
        // Row r lies at byte 2 * r, so row 3 is read from bytes 6 and 7. A port pushed early into
        // a later row is overwritten when the loop reaches that row.
        const quint16 port = loadLe16(record + 2 * r);
        portEdits[r]->setText(NetCh::portText(port));
        emit sgPort(quint8(r), port);
    }
}

bool WDevNetChSocket::store(quint8 *record)
{
    // Writes what the fields show now, including ports pushed through slPort since the last load.
    for (int r = 0; r < portEdits.size(); ++r)
        storeLe16(record + 2 * r, NetCh::portFromText(portEdits[r]->text()));
    return true;
}

// UDP table.

WDevNetChSocketUdp::WDevNetChSocketUdp(QWidget *parent, int channelType, int level)
    : WDevNetChSocket(parent, level, NetCh::UdpRows), channelType(channelType)
{
    QVector<double> ratios{0.2, 0.15, 0.3, 0.2, 0.15};
    QWidget *grid = createGrid(ratios);
    // Grid column of each row's pair.
    static const struct { const char *label; int column; } rows[NetCh::UdpRows] = {
        {"DHCP", 0}, {"DNS", 3}, {"LCP RAD", 0}, {"RTP Audio", 0}, {"RTP ARS", 0}, {"RTP TMS", 3},
        {"RTP LOC", 0}, {"RTP TEL", 3}, {"RTP MON", 0}, {"MOT ARS", 0}, {"MOT TMS", 3},
        {"MOT LOC", 0}, {"MOT TEL", 3}};
    for (int r = 0; r < NetCh::UdpRows; ++r)
        portEdits[r] = addPortPair(grid, rows[r].column, QString::fromLatin1(rows[r].label));
    addSection(grid);
    setObjectName(QStringLiteral("UDP Socket"));
    // Callers can connect to sgPort only after construction, so they miss the ports announced
    // here.
    setDefault();
}

void WDevNetChSocketUdp::slPort(quint8 row, quint16 port)
{
    // Sets the text without emitting sgPort, so a page that answers an announcement does not start
    // a loop.
    if (row < NetCh::UdpRows)
        portEdits[row]->setText(NetCh::portText(port));
}

void WDevNetChSocketUdp::setDefault()
{
    // Rows that the chosen case does not name are announced and stored as port 0.
    quint16 ports[NetCh::UdpRows] = {};
    switch (channelType) {
    case NetChRadio:
        ports[NetCh::RowDhcp] = NetCh::DhcpClientPort;
        for (int r = NetCh::RowRtpAudio; r <= NetCh::RowRtpTel; ++r)
            ports[r] = 30010;
        break;
    case NetChDmLink:
        ports[NetCh::RowDhcp] = NetCh::DhcpClientPort;
        ports[NetCh::RowMotArs] = 4005;
        ports[NetCh::RowMotTms] = 4007;
        ports[NetCh::RowMotLoc] = 4001;
        ports[NetCh::RowMotTel] = 4008;
        break;
    case NetChService:
        ports[NetCh::RowDhcp] = NetCh::DhcpClientPort;
        ports[NetCh::RowRtpMon] = 30100;
        break;
    default:
        break;
    }
    showAndAnnounce(ports);
}

// TCP table.

WDevNetChSocketTcp::WDevNetChSocketTcp(QWidget *parent, int channelType, int level)
    : WDevNetChSocket(parent, level, NetCh::TcpRows), ownRow(NetCh::tcpRow(channelType))
{
    QVector<double> ratios{0.4, 0.2, 0.2, 0.1, 0.1};
    QWidget *grid = createGrid(ratios);
    static const char *const labels[NetCh::TcpRows] = {"RADIO", "MOTOROLA XNL", "SERVICE"};
    for (int r = 0; r < NetCh::TcpRows; ++r)
        portEdits[r] = addPortPair(grid, 0, QString::fromLatin1(labels[r]));
    addSection(grid);
    setObjectName(QStringLiteral("TCP Socket"));
    setDefault();
}

void WDevNetChSocketTcp::slPort(quint8 row, quint16 port)
{
    if (row == ownRow)
        portEdits[row]->setText(NetCh::portText(port));
}

void WDevNetChSocketTcp::setDefault()
{
    static const quint16 ownDefaults[NetCh::TcpRows] = {30010, 8002, 30100};
    quint16 ports[NetCh::TcpRows] = {};
    // An ownRow of 1 gives 0, 8002, 0; an ownRow of TcpRows or more leaves the whole table at 0.
    if (ownRow < NetCh::TcpRows)
        ports[ownRow] = ownDefaults[ownRow];
    showAndAnnounce(ports);
}
