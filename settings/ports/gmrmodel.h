#ifndef GMRMODEL_H
#define GMRMODEL_H

#include <QByteArray>
#include <QString>

// Decoding of a GM transmitter's model number: the 12 characters that follow
// the two leading characters of the typed number ("MD").
struct GmrModel
{
    bool known = false;   // a model of the table
    QString digits;       // "360", "1280", ...
    QString band;         // " 403-470 " and the like; empty for an unknown band
    QByteArray params;    // the six radio parameter bytes (zero when unknown)
};

// `stored` holds the 12 stored characters as Latin-1 bytes.
GmrModel decodeGmrModel(const QByteArray &stored);

#endif // GMRMODEL_H
