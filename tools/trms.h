#ifndef TRMS_H
#define TRMS_H

#include <QObject>
#include <QVector>

// Block RMS meter of a stream of normalised samples: the RMS of each block of
// N samples goes into a ring of the last M block values, and the sample that
// follows a full block closes it and emits the mean of the ring. The closing
// sample itself is not measured. Constant work per sample, no allocation
// after set().
class TRms : public QObject
{
    Q_OBJECT

public:
    TRms(int blockLength, int ringSize, QObject *parent = nullptr);

    // New block length and ring size; starts over with an empty block and a
    // zero ring. Values below 1 are taken as 1.
    void set(int blockLength, int ringSize);
    // Empty block, zero ring.
    void reset();
    void add(double x);

signals:
    void sgCalc(qreal rms);

private:
    int blockLength = 1;
    quint32 count = 0;
    int ringIndex = 0;
    double blockSum = 0;
    double ringSum = 0;
    QVector<double> ring;
};

#endif // TRMS_H
