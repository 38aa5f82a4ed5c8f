/*
 * Models a NOR flash in a byte array. Each erase or program needs its own writeEnable, since
 * starting one clears the enable bit, and the next is refused until both the busy time has passed
 * and the busy polls are used up through readStatus.
 */
#include "emulator/temuflash.h"

TEmuFlash::TEmuFlash(quint32 size)
{
    clock.start();
    resize(size);
}

void TEmuFlash::resize(quint32 size)
{
    mem = QByteArray(int(size), char(0xFF));
    wel = false;
    busyUntil = 0;
    pollsLeft = 0;
}

void TEmuFlash::setBusyTimes(int erase, int prog, int polls)
{
    eraseMs = erase;
    programMs = prog;
    busyPolls = polls;
}

void TEmuFlash::setFaults(bool busyAlways, bool eraseSkipped)
{
    alwaysBusy = busyAlways;
    skipErase = eraseSkipped;
}

void TEmuFlash::poke(quint32 addr, const QByteArray &data)
{
    for (int i = 0; i < data.size() && addr + quint32(i) < size(); ++i)
        mem[int(addr) + i] = data[i];
}

bool TEmuFlash::busy() const
{
    return alwaysBusy || pollsLeft > 0 || clock.elapsed() < busyUntil;
}

quint8 TEmuFlash::readStatus()
{
    quint8 s = wel ? StatusWel : 0;
    // The poll that takes the count to zero still reports busy: with a count of 2, two polls
    // report busy and the third depends on the time.
    if (pollsLeft > 0) {
        --pollsLeft;
        s |= StatusBusy;
    } else if (alwaysBusy || clock.elapsed() < busyUntil) {
        s |= StatusBusy;
    }
    return s;
}

void TEmuFlash::writeEnable()
{
    if (!busy())
        wel = true;
}

void TEmuFlash::startBusy(int ms)
{
    wel = false;
    busyUntil = clock.elapsed() + ms;
    pollsLeft = busyPolls;
}

bool TEmuFlash::eraseSector(quint32 addr)
{
    if (!wel || busy() || addr >= size())
        return false;
    // Any address inside a sector selects all of it: 5000 - 904 = 4096.
    const int start = int(addr - addr % Sector);
    // A skipped erase still goes busy and returns true, so only reading back shows it.
    if (!skipErase)
        std::fill(mem.begin() + start, mem.begin() + start + Sector, char(0xFF));
    startBusy(eraseMs);
    return true;
}

int TEmuFlash::program(quint32 addr, const QByteArray &data)
{
    if (!wel || busy() || addr >= size() || data.isEmpty())
        return 0;
    const quint32 pageEnd = (addr / Page + 1) * Page;
    // Data past the page end is dropped, not wrapped: 10 bytes at 250 program 6.
    const int n = int(qMin<qint64>(data.size(), qint64(qMin(pageEnd, size())) - addr));
    for (int i = 0; i < n; ++i)
        mem[int(addr) + i] = char(quint8(mem[int(addr) + i]) & quint8(data[i]));
    startBusy(programMs);
    return n;
}

QByteArray TEmuFlash::read(quint32 addr, int n) const
{
    if (n <= 0 || addr >= size())
        return QByteArray();
    n = int(qMin<qint64>(n, qint64(size()) - addr));
    return mem.mid(int(addr), n);
}
