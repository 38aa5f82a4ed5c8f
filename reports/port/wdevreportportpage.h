#ifndef WDEVREPORTPORTPAGE_H
#define WDEVREPORTPORTPAGE_H

#include "reports/common/wdevreportpage.h"

class QLabel;
class QProgressBar;
class WGraphicsLed;
struct TReportPortHead;
struct TReportPortMasks;

// Base of the pages of a port record, one class per port mode: a title row,
// a first section (the common rows of the IP connections and the
// synchronisation), and a mode section of the page's own. Every record is
// taken in two steps: the 32-byte head when whole, then the mode record when
// whole; bytes after it are left alone.
//
// A page builds its sections and hands the widgets that show head fields to
// the members below; the head is then shown here. The page shows its mode
// record in showRecord().
class WDevReportPortPage : public WDevReportPage
{
    Q_OBJECT

public:
    void setReport(QByteArray &payload) override;

    // A row of a three-column grid: the caption in column 0; both widgets in
    // columns 1 and 2, or the one given spanning both; at least 20 pixels high.
    static void addPairRow(QWidget *grid, const QString &label, QWidget *first, QWidget *second);

protected:
    // Rows of the common section.
    enum CommonRow : unsigned {
        RowIp = 1u << 0,
        RowRemote = 1u << 1,
        RowDetector = 1u << 2,
        RowTransmitter = 1u << 3,
        RowPtt = 1u << 4,
        RowBuffer = 1u << 5,
        RowSyncCount = 1u << 6,
        RowSyncTimer = 1u << 7
    };

    WDevReportPortPage(QWidget *tabs, int mode, int recordSize);

    // The common section with the given rows; the captions of the rows in
    // `spaced` end in " :" instead of ":".
    QWidget *commonSection(unsigned rows, unsigned spaced);
    // A lamp row of `count` lamps in `width` pixels (one eighth each).
    static WGraphicsLed *lamps(QWidget *grid, double width, quint8 count, bool numbered);
    // Eight lamps carrying the connector contact numbers.
    static WGraphicsLed *contactLamps(QWidget *grid, double width);
    // The radio connector rows: BAT and RSSI voltages (into voltage1 and
    // voltage2) and the contacts' active levels, whose lamps are returned.
    WGraphicsLed *connectorRows(QWidget *grid, double width);
    // A bar `width` pixels wide, 0-100.
    static QProgressBar *bar(QWidget *grid, double width);
    // A radio on the port's IO lines (the radio IO and repeater pages): the
    // common section with every row into `common`, and a mode grid that opens
    // with the radio link row; the page adds rows of its own, then
    // radioIoRows.
    QWidget *radioIoStart(QWidget **common);
    // The CSQ|VOX|DET signal row, the connector rows and the command buffer.
    void radioIoRows(QWidget *grid, WGraphicsLed **signalLeds, WGraphicsLed **contacts);
    // The transmit and receive buffer bars and the receive error and
    // retransmission counters of the GM pages.
    void gmLinkRows(QWidget *grid, double width, QProgressBar **txBar, QLabel **rxErrors, QLabel **retries);
    // Title row "<b><bold>title</b>", the two sections between lines, and
    // the tab title.
    void finish(const QString &title, QWidget *first, QWidget *second);

    // The mode record (exactly its size).
    virtual void showRecord(const QByteArray &record) = 0;
    // The per-connection masks that open most mode records, on the common
    // rows the page has.
    void showMasks(const TReportPortMasks &masks);

    static void showMask(WGraphicsLed *leds, quint32 mask);
    static void setLamp(WGraphicsLed *leds, quint8 index, quint32 value, int bit);

    double pageWidth() const { return double(width()); }
    // Width of the value column of a 0.65/0.35 grid, and of a 0.65/0.05/0.25 one.
    double wideColumn() const { return 0.35 * pageWidth() - 2; }
    double narrowColumn() const { return 0.3 * pageWidth() - 2; }

    // Widgets that show head fields; those a page leaves null are not shown.
    WGraphicsLed *ipLeds = nullptr;       // IP-connection mask
    WGraphicsLed *remoteLeds = nullptr;   // record masks on the common rows
    WGraphicsLed *detectorLeds = nullptr;
    WGraphicsLed *transmitterLeds = nullptr;
    WGraphicsLed *pttLeds = nullptr;
    QProgressBar *headBar = nullptr;      // buffer used / buffer size
    QLabel *syncCount = nullptr;
    QLabel *syncTimer = nullptr;
    WGraphicsLed *linkLed = nullptr;      // flags bit 1 on lamp 0
    WGraphicsLed *batLed = nullptr;       // flags bit 0 on lamp 0
    WGraphicsLed *detLed = nullptr;       // flags bit 3 on lamp detIndex
    quint8 detIndex = 0;
    QLabel *voltage1 = nullptr;
    QLabel *voltage2 = nullptr;
    bool framedVoltages = false;          // "  [ 1.0000 ]" instead of "1.0000"

private:
    void showHead(const TReportPortHead &h);
    QString voltageText(quint16 v) const;

    int recordSize;
};

#endif // WDEVREPORTPORTPAGE_H
