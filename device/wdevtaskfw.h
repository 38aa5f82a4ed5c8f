#ifndef WDEVTASKFW_H
#define WDEVTASKFW_H

#include "device/wdevtask.h"

#include <QElapsedTimer>

// Window kind 3: programs an MCU firmware file into the controller's SPI NOR
// flash from address 0 (sector erase before the first page of each 4096-byte
// sector, pages of at most 256 bytes, status polls between steps), then reads
// it back and compares it.
class WDevTaskFw : public WDevTask
{
    Q_OBJECT

public:
    // Asks for the file with a file dialog.
    WDevTaskFw(QWidget *parent, int winId, TLinkPort *link, int mode);

    // True when the file was programmed and verified without a differing byte.
    bool isDone() const;

    enum State : quint8 {
        StFlashMode = 0, StStatus = 1, StWriteEnable = 2, StErasing = 3, StProgramming = 4,
        StFlashModeEnd = 5, StVerifying = 6, StLoaded = 7, StFailed = 8, StIdentifying = 9
    };
    quint8 state() const { return st; }

    // Test seam: the next task constructed takes this file in place of asking
    // with the file dialog (an empty path stands for a cancelled dialog).
    static void setTestFile(const QString &path);
    // Status polls that may find the flash busy within one step before the
    // task gives up (default 4000, some 20 s).
    static void setBusyPollLimit(int polls);

private slots:
    void slTm();

protected:
    bool onFlashMode() override;
    bool onFlashReply(quint16 len, QByteArray &payload) override;
    void onFail() override;
    QString damageText() const override;

private:
    bool loadFile();
    void warn(const QString &text);
    bool startProgramming();
    bool readStatus();
    bool flashMode(quint8 value);
    bool readNext();

    QTimer stepTimer;
    QElapsedTimer eraseClock; // started when the erase is acknowledged
    QByteArray file;
    QString fileName;
    bool refused = false; // the file does not fit the flash: leave flash mode, then fail
    quint8 st = StFailed;
    bool sectorErased = false;
    quint32 address = 0;
    quint32 remaining = 0;
    quint32 errors = 0;
    int position = 0;
    quint32 flashSize = 0;
    quint16 pendingLen = 0; // data bytes of the page or read awaiting its reply
    int busyPolls = 0;
    int emptyReads = 0;
};

#endif // WDEVTASKFW_H
