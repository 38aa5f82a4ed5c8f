#ifndef WDEVTASKWD_H
#define WDEVTASKWD_H

#include "device/wdevtask.h"

struct TDevCfg;

// Window kind 2: stamps the main window's configuration record, builds the
// configuration image from it, writes the image into the controller's
// configuration memory in pieces that stay inside 64-byte blocks, then reads
// it back and compares it.
class WDevTaskWd : public WDevTask
{
    Q_OBJECT

public:
    WDevTaskWd(QWidget *parent, int winId, TLinkPort *link, TDevCfg *cfg, int mode);

    // True when the image was written and verified without a differing byte.
    bool isDone() const;

    enum State : quint8 {
        StDescriptor = 0, StWriting = 1, StVerifying = 2, StWritten = 3, StFailed = 4, StBuilding = 5
    };
    quint8 state() const { return st; }
    const QByteArray &imageBytes() const { return image; }

private slots:
    void slTm();

protected:
    bool onDescriptor(const quint8 *desc) override;
    bool onWritten(quint16 n) override;
    bool onData(QByteArray &payload) override;
    void onFail() override;
    QString damageText() const override;

private:
    bool writePiece();
    bool readNext();

    QTimer stepTimer;
    QByteArray image;
    quint8 st = StBuilding;
    quint16 offset = 0;
    quint32 remaining = 0;
    quint32 errors = 0;
    int position = 0;
    quint16 pendingLen = 0; // data bytes of the piece or read awaiting its reply
};

#endif // WDEVTASKWD_H
