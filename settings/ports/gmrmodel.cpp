/*
 * Decodes a model number by comparing characters at fixed positions with two tables. Model and
 * band are looked up separately, so either can be found without the other.
 */
#include "settings/ports/gmrmodel.h"

namespace {
struct ModelRow
{
    char line0, line1, kind;
    const char *digits;
    quint8 params[6];
};

const ModelRow Models[] = {
    {'A', 'N', 'F', "360", {32, 8, 82, 1, 3, 1}},
    {'A', 'N', 'N', "380", {49, 8, 82, 1, 6, 0}},
    {'A', 'N', 'C', "340", {7, 0, 82, 1, 3, 1}},
    {'A', 'A', 'C', "140", {7, 0, 82, 1, 3, 1}},
    {'A', 'A', 'F', "160", {34, 8, 82, 1, 3, 1}},
    {'C', 'K', 'F', "660", {32, 8, 82, 1, 3, 1}},
    {'C', 'K', 'N', "1280", {49, 8, 82, 1, 6, 0}},
    {'C', 'K', 'C', "640", {7, 0, 82, 1, 3, 1}},
};

struct BandRow
{
    char letter;
    const char *text;
};

const BandRow Bands[] = {
    {'B', " 29-36 "}, {'C', " 36-42 "}, {'D', " 42-50 "},
    {'K', " 136-174 "}, {'R', " 403-470 "}, {'S', " 450-527 "},
};
} // namespace

GmrModel decodeGmrModel(const QByteArray &stored)
{
    GmrModel m;
    m.params = QByteArray(6, '\0');
    // The length check makes the fixed positions below valid; a rejected number returns with six
    // zero parameter bytes.
    if (stored.size() < 12 || !stored.startsWith("M25"))
        return m;
    for (const ModelRow &r : Models) {
        // For example, "M25RNF9AN2AN" has F at 5, A at 7 and N at 8, which selects "360"; R at 3
        // selects " 403-470 ".
        if (stored.at(7) == r.line0 && stored.at(8) == r.line1 && stored.at(5) == r.kind) {
            m.known = true;
            m.digits = QLatin1String(r.digits);
            m.params = QByteArray(reinterpret_cast<const char *>(r.params), 6);
            break;
        }
    }
    for (const BandRow &b : Bands)
        if (stored.at(3) == b.letter)
            m.band = QLatin1String(b.text);
    return m;
}
