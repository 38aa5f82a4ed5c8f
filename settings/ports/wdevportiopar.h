#ifndef WDEVPORTIOPAR_H
#define WDEVPORTIOPAR_H

#include "settings/common/wdevpage.h"

class MyComboBox;
class QSpinBox;

// "Параметры" of a radio IO port: audio mode and signal detector and, shown in
// the full service mode only, the call emulation with the radio, peer and
// group IDs and the call end timer. Below that mode these boxes stay hidden
// but still carry the record's values through a save.
class WDevPortIoPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortIoPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    MyComboBox *audioBox;
    MyComboBox *detectorBox;
    MyComboBox *callBox;
    QSpinBox *ownIdBox;
    QSpinBox *peerIdBox;
    QSpinBox *groupIdBox;
    QSpinBox *callTimerBox;

private slots:
    void chgXcmpCallCtrlType(int index);
};

// The ID of an ID record: `len` bytes at `id`, most significant first. A
// length above 3 is read as 3, so nothing behind the ID field is read.
quint32 portIdValue(const quint8 *id, quint8 len);

#endif // WDEVPORTIOPAR_H
