/*
 * Keeps a running sum of the ring, so the mean after each closed block costs one subtraction and
 * one addition, whatever the ring size.
 */
#include "tools/trms.h"

#include <cmath>

TRms::TRms(int blockLength, int ringSize, QObject *parent) : QObject(parent)
{
    set(blockLength, ringSize);
}

void TRms::set(int n, int m)
{
    blockLength = qMax(1, n);
    ring.resize(qMax(1, m));
    reset();
}

void TRms::reset()
{
    blockSum = 0;
    count = 0;
    ringIndex = 0;
    ringSum = 0;
    ring.fill(0.0);
}

void TRms::add(double x)
{
    if (count < quint32(blockLength)) {
        blockSum += x * x;
        ++count;
        return;
    }
    ringSum -= ring[ringIndex];
    const double r = std::sqrt(blockSum / count);
    ring[ringIndex] = r;
    count = 0;
    blockSum = 0;
    ++ringIndex;
    ringSum += r;
    if (ringIndex >= ring.size())
        ringIndex = 0;
    // Slots not yet filled count as zero: with a ring of 4, a first block of RMS 0.8 emits 0.2.
    emit sgCalc(ringSum / ring.size());
}
