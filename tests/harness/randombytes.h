#ifndef RANDOMBYTES_H
#define RANDOMBYTES_H

// Arbitrary test data that is the same on every run for the same seed.

#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

#endif // RANDOMBYTES_H
