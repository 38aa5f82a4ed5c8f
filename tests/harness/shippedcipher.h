#ifndef SHIPPEDCIPHER_H
#define SHIPPEDCIPHER_H

// The cipher parameters of one use (TTermSettings::UseMcd, ...) in the
// shipped terminal settings file, SETTINGS_PATH of the including target. A
// fuzz target that cannot have them stops at once.

#include "source/termsettings.h"

#include <cstdlib>

inline TCipherParams shippedCipher(const char *use)
{
    TCipherParams p;
    if (!TTermSettings(QStringLiteral(SETTINGS_PATH)).cipher(use, &p))
        std::abort();
    return p;
}

#endif // SHIPPEDCIPHER_H
