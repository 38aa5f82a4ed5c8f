#ifndef TDEVDSC_H
#define TDEVDSC_H

#include <QObject>
#include <QString>

// The controller descriptor: 109 bytes, as the controller sends it (module 2,
// kind 2) and as the first bytes of every configuration record: TDevDscHw at
// offset 0, TDevDscSw at 32, TDevDscUid at 97. Packed little-endian records.

#pragma pack(push, 1)

struct TDevDscHw
{
    quint8 bootVersion[4]; // boot loader version (see TDevDsc::bootText)
    quint16 serialNumber;
    quint16 mfgYear;
    quint8 mfgMonth;
    quint8 mfgDay;
    quint8 macAddress[6];  // first byte first
    char modelName[16];    // UTF-8, zero-terminated unless it fills the field
};

struct TDevDscSw
{
    quint8 swVersion[3];   // major, minor, patch
    quint8 reserved;
    char buildDate[20];    // "YYYY-MM-DD hh:mm:ss" and a zero byte, Latin-1
    char revision[41];     // 40 lower-case hex digits and a zero byte
};

struct TDevDscUid
{
    quint8 uidHead[4];
    quint8 uidMid;
    char uidTail[7];       // Latin-1 characters
};

#pragma pack(pop)

static_assert(sizeof(TDevDscHw) == 32, "TDevDscHw is 32 bytes");
static_assert(sizeof(TDevDscSw) == 65, "TDevDscSw is 65 bytes");
static_assert(sizeof(TDevDscUid) == 12, "TDevDscUid is 12 bytes");
static_assert(alignof(TDevDscHw) == 1 && alignof(TDevDscSw) == 1 && alignof(TDevDscUid) == 1,
              "descriptor records are byte-aligned");

constexpr int DevDscHwOffset = 0;
constexpr int DevDscSwOffset = 32;
constexpr int DevDscUidOffset = 97;
constexpr int DevDscSize = 109;

// One descriptor with its display texts and the compatibility rule: the model
// must be "Z-740" exactly and the MCU software of version 1.1 (any patch).
class TDevDsc : public QObject
{
    Q_OBJECT
public:
    // Copies each given record; a null pointer takes the built-in default.
    TDevDsc(const TDevDscHw *hw = nullptr, const TDevDscSw *sw = nullptr,
            const TDevDscUid *uid = nullptr);

    // All three records back to the built-in defaults.
    void reset();
    // Copies all three records; all three pointers must be valid.
    void set(const TDevDscHw *hw, const TDevDscSw *sw, const TDevDscUid *uid);
    // Takes the 109-byte descriptor (reply payload or record bytes 0-108);
    // false, and nothing changes, when fewer than 109 bytes are given.
    bool setBytes(const void *data, int len);

    void getHw(TDevDscHw &out) const;
    void getSw(TDevDscSw &out) const;
    void getUid(TDevDscUid &out) const;

    // The built-in default records.
    static const TDevDscHw &defaultHw();
    static const TDevDscSw &defaultSw();
    static const TDevDscUid &defaultUid();

    QString modelText() const;
    QString serialText() const;
    QString dateText() const;
    QString bootText() const;
    QString macText() const;
    QString swText() const;
    QString swDateText() const;
    QString hashText() const;
    QString uidText() const;

    static QString formatVersion(quint16 major, quint8 minor, quint8 patch);
    static QString formatDate(quint16 year, quint8 month, quint8 day);
    static QString formatHex(const quint8 *data, quint16 count);

    // True when the controller is supported. On false the reason replaces
    // *msg (when msg is not null); on true *msg is left as it was.
    bool check(QString *msg) const;

private:
    TDevDscHw hw;
    TDevDscSw sw;
    TDevDscUid uid;
};

#endif // TDEVDSC_H
