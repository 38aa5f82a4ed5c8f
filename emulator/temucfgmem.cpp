/*
 * Keeps the memory as one byte array whose length stays at Size, and clips reads and writes to it
 * instead of reporting an error. Loading and rebuilding both go through setImage, which replaces
 * the whole content.
 */
#include "emulator/temucfgmem.h"

#include <QFile>
#include <QSaveFile>

TEmuCfgMem::TEmuCfgMem() : mem(Size, '\0')
{
}

QByteArray TEmuCfgMem::read(quint32 offset, int n) const
{
    if (n <= 0 || offset >= quint32(Size))
        return QByteArray();
    n = qMin(n, MaxRead);
    n = qMin<qint64>(n, qint64(Size) - offset);
    return mem.mid(int(offset), n);
}

int TEmuCfgMem::write(quint32 offset, const QByteArray &data)
{
    if (offset >= quint32(Size) || data.isEmpty())
        return 0;
    // Offset 100 lies in the block from 64 to 127, so blockEnd is 128 and at most 28 bytes are
    // stored. Size is a multiple of Block, so the end of the block is also within the memory.
    const quint32 blockEnd = (offset / Block + 1) * Block;
    const int n = int(qMin<qint64>(data.size(), qint64(blockEnd) - offset));
    std::copy(data.constBegin(), data.constBegin() + n, mem.begin() + int(offset));
    return n;
}

void TEmuCfgMem::setImage(const QByteArray &image)
{
    mem.fill('\0');
    const int n = qMin(image.size(), Size);
    std::copy(image.constBegin(), image.constBegin() + n, mem.begin());
}

bool TEmuCfgMem::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > Size) {
        *error = QStringLiteral("%1 is larger than the %2-byte configuration memory").arg(path).arg(Size);
        return false;
    }
    const QByteArray data = f.readAll();
    // A short read is caught before setImage, so a failed load leaves the memory unchanged.
    if (data.size() != f.size()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    setImage(data);
    return true;
}

bool TEmuCfgMem::save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed write keeps the old file.
    if (!f.open(QIODevice::WriteOnly) || f.write(mem) != mem.size() || !f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
