#ifndef TEMUFLASH_H
#define TEMUFLASH_H

#include <QByteArray>
#include <QElapsedTimer>

// The controller's SPI NOR flash: a status register with the busy and
// write-enable bits, 4 KiB sector erase to 0xFF, page program that clears
// bits within one 256-byte page, and read. Erase and program need the write
// enable and a flash that is not busy; both leave it busy for a while (a time
// and a number of status polls) and clear the write enable.
class TEmuFlash
{
public:
    static constexpr int Sector = 4096;
    static constexpr int Page = 256;
    static constexpr quint8 StatusBusy = 0x01;
    static constexpr quint8 StatusWel = 0x02;

    explicit TEmuFlash(quint32 size);

    // New size; the whole flash is erased.
    void resize(quint32 size);
    quint32 size() const { return quint32(mem.size()); }
    void setBusyTimes(int eraseMs, int programMs, int busyPolls);
    // Faults: busy on every status poll; sector erases taken and not done.
    void setFaults(bool alwaysBusy, bool skipErase);

    bool busy() const;
    // One status poll: counts down the busy polls.
    quint8 readStatus();
    void writeEnable();
    // False when refused (no write enable, busy, address outside the flash).
    bool eraseSector(quint32 addr);
    // Bytes programmed: the part of `data` inside the page of `addr` and
    // inside the flash; 0 when refused.
    int program(quint32 addr, const QByteArray &data);
    QByteArray read(quint32 addr, int n) const;
    const QByteArray &bytes() const { return mem; }
    // Puts bytes in place as they are, past the erase and program rules (a
    // prepared flash); what lies outside the flash is left out.
    void poke(quint32 addr, const QByteArray &data);

private:
    void startBusy(int ms);

    QByteArray mem;
    bool wel = false;
    QElapsedTimer clock;
    qint64 busyUntil = 0;
    int pollsLeft = 0;
    int eraseMs = 30;
    int programMs = 1;
    int busyPolls = 0;
    bool alwaysBusy = false;
    bool skipErase = false;
};

#endif // TEMUFLASH_H
