/*
 * Holds what every connection of one emulated controller shares and turns the knobs into
 * behaviour: flash size, timing and faults, and the shape of the descriptor. The login check works
 * only after loadLogin has succeeded, and encipher uses the same login cipher. Changes to the
 * configuration memory are saved through a timer, so a burst of writes ends in one file save.
 */
#include "emulator/temudevice.h"

#include "device/tdevdsc.h"
#include "emulator/temulog.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"

#include <cstring>

TEmuDevice::TEmuDevice(QObject *parent) : QObject(parent), flash(1048576)
{
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(200);
    connect(&saveTimer, &QTimer::timeout, this, [this] {
        QString error;
        if (!saveMemory(&error))
            EmuLog::error(error);
    });
    // The flash starts at 1 MiB; this brings its size, times and faults in line with the initial
    // knob values.
    applyKnobs();
}

bool TEmuDevice::loadLogin(const TTermSettings &settings, QString *error)
{
    if (!settings.cipher(TTermSettings::UseLogin, &loginCipher, error)
        || !settings.text(QStringLiteral("login/user"), &loginUser, error)
        || !settings.text(QStringLiteral("login/password"), &loginPassword, error))
        return false;
    // Set only once cipher, user and password have all been read; until then checkLogin refuses
    // every block.
    loginLoaded = true;
    return true;
}

QByteArray TEmuDevice::encipher(const QByteArray &data) const
{
    // Rounds up to whole 8-byte cipher blocks: 13 bytes give (13 + 7) / 8 * 8 = 16, and 16 stay
    // 16.
    QByteArray out((data.size() + 7) / 8 * 8, '\0');
    if (data.isEmpty())
        return out;
    TXtea x(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    x.setKey(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    x.encrypt(data.constData(), out.data(), unsigned(data.size()));
    return out;
}

bool TEmuDevice::checkLogin(const QByteArray &block) const
{
    if (!loginLoaded || block.size() != 64)
        return false;
    QByteArray plain(64, '\0');
    TXtea x(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    x.setKey(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    x.decrypt(block.constData(), plain.data(), 64);
    const QString user = strFromField(plain.constData(), 32);
    const QString password = strFromField(plain.constData() + 32, 32);
    // Overwrites the deciphered user and password before the buffer is released.
    plain.fill('\0');
    return user == loginUser && password == loginPassword;
}

QByteArray TEmuDevice::descriptor() const
{
    TDevDscHw hw = TDevDsc::defaultHw();
    TDevDscSw sw = TDevDsc::defaultSw();
    const TDevDscUid uid = TDevDsc::defaultUid();

    std::memset(hw.modelName, 0, sizeof(hw.modelName));
    // The cut counts UTF-8 bytes, not characters, and a name that fills the field has no
    // terminating zero.
    const QByteArray model = knobs.text("model").toUtf8().left(int(sizeof(hw.modelName)));
    std::memcpy(hw.modelName, model.constData(), size_t(model.size()));
    const QStringList v = knobs.text("sw-version").split(QLatin1Char('.'));
    // Missing parts keep their default: "2.5" sets the first two numbers only. A part that is not
    // a number becomes 0.
    for (int i = 0; i < 3 && i < v.size(); ++i)
        sw.swVersion[i] = quint8(v[i].toUInt());

    QByteArray d;
    d.append(reinterpret_cast<const char *>(&hw), sizeof(hw));
    d.append(reinterpret_cast<const char *>(&sw), sizeof(sw));
    d.append(reinterpret_cast<const char *>(&uid), sizeof(uid));
    const int size = int(knobs.number("descriptor-size"));
    if (size < d.size())
        d.truncate(size);
    else
        d.append(QByteArray(size - d.size(), '\0'));
    return d;
}

bool TEmuDevice::setKnob(const QString &name, const QString &value, QString *error)
{
    const qint64 oldSize = knobs.number("flash-size");
    if (!knobs.set(name, value, error))
        return false;
    if (knobs.number("flash-size") != oldSize)
        flash.resize(quint32(knobs.number("flash-size")));
    applyKnobs();
    return true;
}

void TEmuDevice::applyKnobs()
{
    // Resizing erases the whole flash, so it happens only when the size differs; changing any
    // other knob keeps the contents.
    if (flash.size() != quint32(knobs.number("flash-size")))
        flash.resize(quint32(knobs.number("flash-size")));
    flash.setBusyTimes(int(knobs.number("erase-ms")), int(knobs.number("program-ms")),
                       int(knobs.number("busy-polls")));
    flash.setFaults(knobs.flag("flash-busy"), knobs.flag("erase-skip"));
}

void TEmuDevice::memoryChanged()
{
    // Each call restarts the 200 ms wait, so the save follows the last change. Without a file
    // nothing is scheduled.
    if (!memoryFile.isEmpty())
        saveTimer.start();
}

bool TEmuDevice::saveMemory(QString *error)
{
    // Saving now makes a pending timed save redundant.
    saveTimer.stop();
    if (memoryFile.isEmpty())
        return true;
    return cfg.save(memoryFile, error);
}
