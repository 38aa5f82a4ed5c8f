#ifndef TEMUSEED_H
#define TEMUSEED_H

#include <QHostAddress>
#include <QString>

class TTermSettings;

// Writes a terminal settings file whose link settings point at this emulator
// (network link, controller by address), so that a terminal started for the
// first time comes up connected. An existing file is never touched: the user's
// own link settings win. Returns false with `error` set when the file could
// not be written; `written` tells whether a new file was made.
bool emuSeedTerminalLink(const QString &path, const TTermSettings &settings, const QHostAddress &address,
                         quint16 port, bool *written, QString *error);

#endif // TEMUSEED_H
