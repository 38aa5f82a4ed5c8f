#ifndef CIPHERBLOCKS_H
#define CIPHERBLOCKS_H

// `data` enciphered with the cipher parameters `c`, padded with zeros to
// whole 8-byte blocks, as the terminal enciphers a login block.

#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QByteArray>

inline QByteArray encipherBlocks(const TCipherParams &c, const QByteArray &data)
{
    QByteArray out((data.size() + 7) / 8 * 8, '\0');
    TXtea x(c.key, c.delta, c.rounds);
    x.setKey(c.key, c.delta, c.rounds);
    if (!data.isEmpty())
        x.encrypt(data.constData(), out.data(), unsigned(data.size()));
    return out;
}

#endif // CIPHERBLOCKS_H
