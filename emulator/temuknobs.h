#ifndef TEMUKNOBS_H
#define TEMUKNOBS_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The steps of the controller's conversation. Knobs that take a step list
// name them; "all", "cfg" (every module 5 step) and "flash" (every module 4
// step) stand for groups.
enum class EmuStep {
    KeepAlive,    // keepalive
    Login,        // login
    Challenge,    // challenge
    Rtp,          // rtp
    Descriptor,   // descriptor
    Reset,        // reset
    CfgRead,      // cfg-read
    CfgWrite,     // cfg-write
    FlashMode,    // flash-mode
    FlashStatus,  // flash-status
    FlashWren,    // flash-wren
    FlashErase,   // flash-erase
    FlashProgram, // flash-program
    FlashRead,    // flash-read
    FlashOther,   // flash-other
    Other,        // other
    StatsNet,     // stats-net: network statistics, modules 17 and 18 kinds 0-8
    StatsPort,    // stats-port: port records (module 21 kinds 0-1), port networks (modules 19, 20)
    StatsCh,      // stats-ch: connection statistics, modules 17 and 18 kinds 9-14
    StatsDec,     // stats-dec: decoder buffers, module 24
    StatsGeneral, // stats-general: general state (module 2 kinds 3-11), XNL/XCMP (21 kinds 2, 3), USB (22)
    Count
};

// Fault knobs and tunables, set from the command line (--name value) and from
// the control input ("set name value"). Every knob has a type, a default and
// a range; a value outside the range is refused with a message.
class TEmuKnobs
{
public:
    enum Type { Flag, Int, Text, Steps };
    struct Def {
        const char *name;
        Type type;
        const char *defaultValue;
        qint64 min;
        qint64 max;
        const char *help;
    };

    TEmuKnobs();

    static const QVector<Def> &defs();
    static QString stepName(EmuStep step);

    bool set(const QString &name, const QString &value, QString *error);
    void resetAll();
    bool has(const QString &name) const;
    QString value(const QString &name) const;

    bool flag(const char *name) const;
    qint64 number(const char *name) const;
    QString text(const char *name) const;
    // True when the step list knob `name` names `step`.
    bool on(const char *name, EmuStep step) const;

private:
    static const Def *find(const QString &name);
    static bool parseSteps(const QString &text, quint32 *mask, QString *error);

    QHash<QString, QString> values;
    QHash<QString, qint64> numbers;
    QHash<QString, quint32> stepMasks;
};

#endif // TEMUKNOBS_H
