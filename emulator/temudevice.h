#ifndef TEMUDEVICE_H
#define TEMUDEVICE_H

#include "emulator/temuaudio.h"
#include "emulator/temucfgmem.h"
#include "emulator/temuflash.h"
#include "emulator/temuknobs.h"
#include "source/termsettings.h"

#include <QObject>
#include <QTimer>

class TEmuRtp;
class TTermSettings;

// What all connections of one emulated controller share: the knobs, the
// configuration memory, the flash, the link login and the stream channel.
class TEmuDevice : public QObject
{
    Q_OBJECT
public:
    explicit TEmuDevice(QObject *parent = nullptr);

    TEmuKnobs knobs;
    TEmuCfgMem cfg;
    TEmuFlash flash;
    TEmuAudio audio;
    TEmuRtp *rtp = nullptr; // set by the front end

    // Reads the login user, password, key, delta and round count; false with
    // a message naming the missing or malformed setting.
    bool loadLogin(const TTermSettings &settings, QString *error);
    // The 64-byte enciphered login block: user and password fields.
    bool checkLogin(const QByteArray &block) const;
    // `data` enciphered under the login cipher (length rounded up to 8).
    QByteArray encipher(const QByteArray &data) const;

    // The descriptor answer as the knobs shape it.
    QByteArray descriptor() const;

    // Sets a knob and applies what changes with it (flash size and times).
    bool setKnob(const QString &name, const QString &value, QString *error);
    void applyKnobs();

    // The configuration memory is kept in this file (saved a moment after
    // each write and at exit).
    void setMemoryFile(const QString &path) { memoryFile = path; }
    const QString &memoryPath() const { return memoryFile; }
    void memoryChanged();
    bool saveMemory(QString *error);

private:
    TCipherParams loginCipher {};
    QString loginUser;
    QString loginPassword;
    bool loginLoaded = false;
    QString memoryFile;
    QTimer saveTimer;
};

#endif // TEMUDEVICE_H
