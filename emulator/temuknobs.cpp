/*
 * Holds the emulator's settings by name, checked against one table of definitions. set looks up
 * the definition, validates the text by its type and stores it; the typed readers then fetch the
 * parsed form without parsing again. The trimmed text is kept for each knob, with a number beside
 * it for Flag and Int and a bit mask for Steps, where bit n stands for the EmuStep of value n. The
 * constructor loads the defaults through set as well, so the readers find an entry for each knob
 * from the start.
 */
#include "emulator/temuknobs.h"

namespace {
// Indexed by EmuStep, so the order must follow the enum exactly. A surplus name does not compile,
// but a missing one leaves a null pointer at the end, and a swapped pair silently selects the
// wrong step.
const char *const StepNames[int(EmuStep::Count)] = {
    "keepalive",  "login",       "challenge",   "rtp",           "descriptor", "reset",
    "cfg-read",   "cfg-write",   "flash-mode",  "flash-status",  "flash-wren", "flash-erase",
    "flash-program", "flash-read", "flash-other", "other", "stats-net",
    "stats-port",
    "stats-ch", "stats-dec",
    "stats-general",
};

quint32 bit(EmuStep s)
{
    // A mask has 32 bits, so EmuStep may not grow past what a quint32 can hold; the present 21
    // steps use bits 0 to 20.
    return 1u << int(s);
}
} // namespace

// The table is built on the first call and lives until the program ends, so the pointers that find
// hands out stay valid. Each default must pass the checks in set, because resetAll feeds it
// through there. min and max are compared for Flag and Int only; the 16-byte limit of "model" is
// tested separately in set.
const QVector<TEmuKnobs::Def> &TEmuKnobs::defs()
{
    static const QVector<Def> table = {
        {"refuse-login", Flag, "0", 0, 1, "answer every login block with an empty challenge (access refused)"},
        {"challenge-size", Int, "16", 1, 256, "bytes of the login challenge"},
        {"silent", Steps, "", 0, 0, "steps that get no answer (keepalive: stop answering keep-alives)"},
        {"silent-count", Int, "-1", -1, 1000000, "answers of the silent steps left out, then they are answered again (-1: all)"},
        {"empty", Steps, "", 0, 0, "steps answered without payload"},
        {"empty-count", Int, "-1", -1, 1000000, "answers of the empty steps sent empty, then they are whole again (-1: all)"},
        {"echo", Steps, "", 0, 0, "steps answered with the request's payload, or with reply-len zero bytes when the request asks for some"},
        {"delay", Int, "0", 0, 600000, "milliseconds before each answer of the delay-on steps"},
        {"delay-on", Steps, "all", 0, 0, "steps answered late"},
        {"duplicate", Steps, "", 0, 0, "steps answered twice"},
        {"close-after", Int, "0", 0, 1000000, "close the connection after this many received messages (0: never)"},
        {"close-at", Steps, "", 0, 0, "close the connection instead of answering these steps"},
        {"reset-close", Flag, "0", 0, 1, "close the connection after answering a reset"},
        {"model", Text, "Z-740", 0, 16, "model text of the descriptor (at most 16 bytes)"},
        {"sw-version", Text, "1.1.0", 0, 0, "software version of the descriptor, major.minor.patch"},
        {"descriptor-size", Int, "109", 0, 1450, "bytes of the descriptor answer (short or padded with zeros)"},
        {"rtp-ssrc", Text, "random", 0, 0, "own SSRC sent in the RTP parameters: random or a number (0 allowed)"},
        {"rtp-pt", Int, "101", 0, 127, "own RTP payload type sent in the RTP parameters"},
        {"no-rtcp", Flag, "0", 0, 1, "send no RTCP reports"},
        {"short", Int, "0", 0, 256, "answer or confirm this many bytes fewer (short-on steps)"},
        {"short-on", Steps, "cfg-read,cfg-write,flash-read,flash-program", 0, 0, "steps that answer or confirm fewer bytes"},
        {"len-echo", Int, "0", -65535, 65535, "added to the echoed request length (len-echo-on steps)"},
        {"len-echo-on", Steps, "all", 0, 0, "steps whose echoed length is changed"},
        {"wrong-module", Steps, "", 0, 0, "steps answered with module + 1"},
        {"wrong-kind", Steps, "", 0, 0, "steps answered with kind + 1"},
        {"inject", Text, "none", 0, 0, "extra frame before each answer of inject-on: none, zero (length 0), max (1458 bytes), over (1459 bytes)"},
        {"inject-on", Steps, "all", 0, 0, "steps whose answers are preceded by the injected frame"},
        {"split", Int, "0", 0, 1460, "send the control stream in pieces of this many bytes, 5 ms apart (0: whole)"},
        {"erase-ms", Int, "30", 0, 60000, "flash busy time of a sector erase, milliseconds"},
        {"program-ms", Int, "1", 0, 60000, "flash busy time of a page program, milliseconds"},
        {"flash-busy", Flag, "0", 0, 1, "the flash reports busy on every status poll"},
        {"erase-skip", Flag, "0", 0, 1, "sector erases are taken and not done"},
        {"read-max", Int, "256", 0, 256, "at most this many bytes in each memory or flash read answer"},
        {"write-max", Int, "64", 0, 64, "at most this many bytes of each memory write taken (and confirmed)"},
        {"flip-at", Int, "-1", -1, 32767, "this memory byte reads inverted (-1: none)"},
        {"busy-polls", Int, "0", 0, 100000, "status polls that report busy after each erase or program"},
        {"reply-len", Int, "0", -65535, 65535, "added to the reply length of the answers (reply-len-on steps)"},
        {"reply-len-on", Steps, "all", 0, 0, "steps whose reply length is changed"},
        {"wrong-index", Steps, "", 0, 0, "steps answered with index + 1"},
        {"arp-count", Int, "-1", -1, 255, "entry count announced in the ARP record (-1: the entries present)"},
        {"dns-count", Int, "-1", -1, 255, "entry count announced in the DNS record (-1: the entries present)"},
        {"flash-id", Text, "answer", 0, 0, "flash identification (0x9F): answer, silent (not answered), empty (no bytes), zero (capacity code 0)"},
        {"port1-mode", Int, "2", 0, 255, "mode code reported in the port record of port 1 (2: DM radio)"},
        {"port1-model", Int, "0", 0, 255, "model code reported in the port record of port 1"},
        {"port2-mode", Int, "7", 0, 255, "mode code reported in the port record of port 2 (7: radio IO)"},
        {"port2-model", Int, "255", 0, 255, "model code reported in the port record of port 2"},
        {"task-count", Int, "-1", -1, 65535, "task count announced in the task table (-1: the tasks present)"},
        {"xcmp-count", Int, "-1", -1, 4294967295LL, "entry count announced in the XCMP record (-1: the entries present)"},
        {"flash-size", Int, "1048576", 4096, 16777216, "flash size in bytes (a multiple of 4096; changing it erases the flash)"},
        {"trace-rate", Int, "10", 0, 10000, "traced frames a second on each switched-on trace channel (0: held)"},
        {"trace-size", Int, "0", 0, 1514, "bytes of each traced LAN frame (0: 60 to 300, varying)"},
        {"trace-echo", Flag, "0", 0, 1, "print every traced frame as an event: trace-frame CHANNEL HEX"},
    };
    return table;
}

QString TEmuKnobs::stepName(EmuStep step)
{
    // No range check: step must be below EmuStep::Count.
    return QLatin1String(StepNames[int(step)]);
}

TEmuKnobs::TEmuKnobs()
{
    resetAll();
}

const TEmuKnobs::Def *TEmuKnobs::find(const QString &name)
{
    for (const Def &d : defs())
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

bool TEmuKnobs::has(const QString &name) const
{
    return find(name) != nullptr;
}

void TEmuKnobs::resetAll()
{
    values.clear();
    numbers.clear();
    stepMasks.clear();
    for (const Def &d : defs()) {
        QString error;
        // The call stands outside the assertion because Q_ASSERT drops its expression in release
        // builds, and the defaults would then never be set.
        const bool ok = set(QLatin1String(d.name), QLatin1String(d.defaultValue), &error);
        Q_ASSERT(ok);
        Q_UNUSED(ok);
    }
}

// Builds the union of the listed steps, so order and repetition do not matter: "cfg,login" gives
// 0xC0 | 0x02 = 0xC2. Empty text gives 0. *mask is written only when the whole list is valid.
bool TEmuKnobs::parseSteps(const QString &text, quint32 *mask, QString *error)
{
    quint32 m = 0;
    // Empty parts are dropped before trimming, so "login,,rtp" is accepted, while "login, ,rtp"
    // leaves a blank part that is refused as an unknown step.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString part : parts) {
        part = part.trimmed();
        if (part == QLatin1String("all")) {
            // With 21 steps this is (1 << 21) - 1 = 0x1FFFFF, one bit for each step and none
            // above.
            m |= (1u << int(EmuStep::Count)) - 1;
            continue;
        }
        // Adds nothing and clears nothing: "none,login" is the same as "login".
        if (part == QLatin1String("none"))
            continue;
        if (part == QLatin1String("cfg")) {
            m |= bit(EmuStep::CfgRead) | bit(EmuStep::CfgWrite);
            continue;
        }
        if (part == QLatin1String("flash")) {
            // Relies on the flash steps being adjacent in EmuStep. They are values 8 to 14, which
            // gives 0x7F00; a step inserted between them would join the group.
            for (int s = int(EmuStep::FlashMode); s <= int(EmuStep::FlashOther); ++s)
                m |= 1u << s;
            continue;
        }
        bool found = false;
        for (int s = 0; s < int(EmuStep::Count); ++s) {
            if (part == QLatin1String(StepNames[s])) {
                m |= 1u << s;
                found = true;
            }
        }
        if (!found) {
            *error = QStringLiteral("unknown step \"%1\"").arg(part);
            return false;
        }
    }
    *mask = m;
    return true;
}

// Checks come before any store, so a refused value leaves the previous setting in force and only
// fills *error. *error is not touched on success.
bool TEmuKnobs::set(const QString &name, const QString &value, QString *error)
{
    const Def *d = find(name);
    if (!d) {
        *error = QStringLiteral("unknown knob \"%1\"").arg(name);
        return false;
    }
    const QString v = value.trimmed();
    switch (d->type) {
    case Flag:
    case Int: {
        bool ok = false;
        // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is octal 8.
        qint64 n = v.toLongLong(&ok, 0);
        // A flag named without a value is switched on. An Int knob with empty text fails the
        // conversion and is refused.
        if (d->type == Flag && v.isEmpty()) {
            n = 1;
            ok = true;
        }
        if (!ok || n < d->min || n > d->max) {
            *error = QStringLiteral("%1: %2 is not a number from %3 to %4").arg(name, v).arg(d->min).arg(d->max);
            return false;
        }
        // The range check alone would admit sizes such as 5000, which do not end on a 4096-byte
        // boundary.
        if (name == QLatin1String("flash-size") && n % 4096 != 0) {
            *error = QStringLiteral("flash-size: %1 is not a multiple of 4096").arg(n);
            return false;
        }
        numbers.insert(name, n);
        break;
    }
    case Text:
        // The limit counts UTF-8 bytes, not characters, so a text with accented letters reaches it
        // sooner.
        if (name == QLatin1String("model") && v.toUtf8().size() > 16) {
            *error = QStringLiteral("model: longer than 16 bytes");
            return false;
        }
        if (name == QLatin1String("sw-version")) {
            // Empty parts are kept here, so "1..0" has three parts but fails on the middle one,
            // and "1.1" fails on the count.
            const QStringList parts = v.split(QLatin1Char('.'));
            bool ok = parts.size() == 3;
            for (const QString &p : parts) {
                bool one = false;
                const int n = p.toInt(&one);
                ok = ok && one && n >= 0 && n <= 255;
            }
            if (!ok) {
                *error = QStringLiteral("sw-version: \"%1\" is not major.minor.patch (0-255 each)").arg(v);
                return false;
            }
        }
        if (name == QLatin1String("rtp-ssrc") && v != QLatin1String("random")) {
            bool ok = false;
            // Parsed as 64 bits so that a number above 0xFFFFFFFF is seen and refused instead of
            // being cut down. The result is only a check; the knob stays text.
            const qulonglong n = v.toULongLong(&ok, 0);
            if (!ok || n > 0xFFFFFFFFull) {
                *error = QStringLiteral("rtp-ssrc: \"%1\" is neither random nor a 32-bit number").arg(v);
                return false;
            }
        }
        if (name == QLatin1String("flash-id") && v != QLatin1String("answer") && v != QLatin1String("silent")
            && v != QLatin1String("empty") && v != QLatin1String("zero")) {
            *error = QStringLiteral("flash-id: \"%1\" is not answer, silent, empty or zero").arg(v);
            return false;
        }
        if (name == QLatin1String("inject") && v != QLatin1String("none") && v != QLatin1String("zero")
            && v != QLatin1String("max") && v != QLatin1String("over")) {
            *error = QStringLiteral("inject: \"%1\" is not none, zero, max or over").arg(v);
            return false;
        }
        break;
    case Steps: {
        quint32 mask = 0;
        if (!parseSteps(v, &mask, error))
            return false;
        stepMasks.insert(name, mask);
        break;
    }
    }
    // Keeps the text as typed, apart from outer blanks: after "0x10" value() returns "0x10" while
    // number() returns 16.
    values.insert(name, v);
    return true;
}

QString TEmuKnobs::value(const QString &name) const
{
    // An unknown name gives an empty string without an assertion, unlike text().
    return values.value(name);
}

bool TEmuKnobs::flag(const char *name) const
{
    // The assertion covers the name but not the type. Without assertions a misspelt name reads as
    // false.
    Q_ASSERT(has(QLatin1String(name)));
    return numbers.value(QLatin1String(name)) != 0;
}

qint64 TEmuKnobs::number(const char *name) const
{
    Q_ASSERT(has(QLatin1String(name)));
    // Meant for Flag and Int knobs; the other types have no entry in numbers and read as 0.
    return numbers.value(QLatin1String(name));
}

QString TEmuKnobs::text(const char *name) const
{
    Q_ASSERT(has(QLatin1String(name)));
    return values.value(QLatin1String(name));
}

bool TEmuKnobs::on(const char *name, EmuStep step) const
{
    Q_ASSERT(has(QLatin1String(name)));
    // A name without a mask yields 0, so the step counts as not listed.
    return (stepMasks.value(QLatin1String(name)) & bit(step)) != 0;
}
