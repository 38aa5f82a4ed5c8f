#ifndef TEMUCFGMEM_H
#define TEMUCFGMEM_H

#include <QByteArray>
#include <QString>

// The controller's configuration memory: 32 KiB addressed by 16-bit offsets.
// Reads give up to 256 bytes; writes take pieces that stay inside one 64-byte
// block. What is written stays for as long as the emulator runs, and can be
// loaded from and saved to a file.
class TEmuCfgMem
{
public:
    static constexpr int Size = 32768;
    static constexpr int MaxRead = 256;
    static constexpr int Block = 64;

    TEmuCfgMem();

    // Up to `n` bytes from `offset` (fewer at the end of the memory; at most
    // MaxRead).
    QByteArray read(quint32 offset, int n) const;
    // Writes the part of `data` that lies inside the 64-byte block of `offset`
    // and inside the memory; returns the number of bytes written.
    int write(quint32 offset, const QByteArray &data);
    // Whole memory: the image at offset 0, the rest zero.
    void setImage(const QByteArray &image);
    const QByteArray &bytes() const { return mem; }

    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;

private:
    QByteArray mem;
};

#endif // TEMUCFGMEM_H
