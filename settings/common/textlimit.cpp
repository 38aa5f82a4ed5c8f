/*
 * Shortens text to a byte limit by adding up the UTF-8 length of each character.
 */
#include "settings/common/textlimit.h"

QString utf8Prefix(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        int units = 1;
        int len;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            len = 4;
        } else if (c.unicode() < 0x80) {
            len = 1;
        } else if (c.unicode() < 0x800) {
            len = 2;
        } else {
            len = 3; // a lone surrogate becomes a 3-byte replacement character
        }
        // With a limit of 5, three Cyrillic letters count 2, then 4, and the third would make 6,
        // so two are kept.
        if (bytes + len > maxBytes)
            break;
        bytes += len;
        i += units;
    }
    return text.left(i);
}
