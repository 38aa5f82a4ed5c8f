#ifndef WCODECOUTFORM_H
#define WCODECOUTFORM_H

#include "source/audio/codecvalues.h"

#include <QWidget>

class QDial;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// The form of a codec output (and of the recorder): "Селектор аудио
// сигналов", four checkable source groups with an attenuation dial and its
// readout, and the checkable amplifier group with a gain spin box and dial
// that follow each other. Every change reports the record pair it feeds.
class WCodecOutForm : public QWidget
{
    Q_OBJECT

public:
    WCodecOutForm(QWidget *parent, int width, const QString titles[4]);

    Codec::OutValues values() const;
    void setValues(const Codec::OutValues &v);
    // The attenuation as shown in a readout: "-18.5", "0", "Откл.".
    static QString attenuationText(int code);

    QGroupBox *sourceGroup(int i) const { return groups[i]; }
    QDial *sourceDial(int i) const { return dials[i]; }
    QLineEdit *readout(int i) const { return readouts[i]; }
    QGroupBox *ampGroup() const { return amp; }
    QDial *ampDial() const { return gainDial; }
    QSpinBox *ampSpin() const { return gainSpin; }

signals:
    void sgChg(int pair);

private slots:
    void slDial(int source);

private:
    QGroupBox *groups[4];
    QDial *dials[4];
    QLineEdit *readouts[4];
    QGroupBox *amp;
    QDial *gainDial;
    QSpinBox *gainSpin;
};

#endif // WCODECOUTFORM_H
