#ifndef TMD5_H
#define TMD5_H

#include <QtGlobal>

// MD5 digest (RFC 1321). The byte count is 32 bits wide, so a message must be
// shorter than 4 GiB. `final` writes the digest and resets the object.
class TMd5
{
public:
    TMd5();

    void reset();
    void update(const void *data, unsigned len);
    void final(quint8 digest[16]);

private:
    void transform(const quint8 block[64]);

    quint32 state[4];
    quint32 pending; // bytes waiting in `block` (0-63)
    quint32 total;   // bytes fed since the last reset
    quint8 block[64];
};

#endif // TMD5_H
