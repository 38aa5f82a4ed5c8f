#ifndef WDEVTASKRD_H
#define WDEVTASKRD_H

#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "device/tdevdsc.h"
#include "device/wdevtask.h"
#include "source/accessmode.h"

// Window kind 1: reads the controller's descriptor and configuration image,
// checks it and places its records into a configuration block that starts as
// the default configuration handed in.
class WDevTaskRd : public WDevTask
{
    Q_OBJECT

public:
    WDevTaskRd(QWidget *parent, int winId, TLinkPort *link, const TDevCfg *defaults, int mode);

    // Emits sgRead when the read has succeeded, then lets go of the link.
    void detach() override;

    // In the "read" state only: the descriptor to out +0..108 and the
    // configuration block to out +112..7199 (109..111 untouched); true.
    // Otherwise false and out is untouched.
    bool takeResult(TDevCfg &out) const;

    enum State : quint8 {
        StDescriptor = 0, StHeader = 1, StStream = 2, StRead = 3, StFailed = 4, StBuilding = 5
    };
    quint8 state() const { return st; }

signals:
    // The record read (takeResult into a zero-filled record), handed over
    // when the main window closes the window of a read that succeeded.
    void sgRead(const TDevCfg &record);

protected:
    bool onDescriptor(const quint8 *desc) override;
    bool onData(QByteArray &payload) override;
    void onFail() override;
    // The main window takes the record read when the window closes.
    bool closesWhenDone() const override { return true; }

private:
    bool readNext();

    TDevDsc descriptor;
    quint8 block[CfgBlockSize];
    QByteArray stream;
    quint8 header[CfgImageHeaderSize];
    quint32 crc = 0;    // image header: CRC-32 of the stream
    quint32 length = 0; // image header: stream length
    quint8 st = StBuilding;
    quint16 offset = 0;
    quint16 remaining = 0;
    int headerFill = 0;
};

#endif // WDEVTASKRD_H
