#ifndef WINDOWHARNESS_H
#define WINDOWHARNESS_H

// Harness of the window tests: a zero-filled configuration record, byte
// comparison with masks, the refusal warning caught without a modal box, and
// a document area that hosts windows as the main window does.

#include "device/tdevcfg.h"

#include <QByteArray>
#include <QList>
#include <QMdiArea>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractButton;
class QMessageBox;
class TLink;
class WWinSub;

namespace harness {

// Application names, compiled-in icons and the shipped terminal settings file
// (cipher keys, default account). Call once from initTestCase.
void initApp();

// A configuration record, zero-filled like every new record.
class CfgFixture
{
public:
    CfgFixture();
    TDevCfg *cfg() { return rec.get(); }
    quint8 *at(int offset) { return rec->data() + offset; }
    void fill(int offset, int len, quint8 value);
    QByteArray bytes(int offset, int len) const;
    void setBytes(int offset, const QByteArray &b);
    // The whole 7200 bytes.
    QByteArray all() const { return bytes(0, CfgMap::TotalSize); }

private:
    std::unique_ptr<TDevCfg> rec;
};

// Expected bytes of a range with a mask: bytes marked ignored (random filler,
// dates and times) match anything.
class ByteCheck
{
public:
    // `len` expected bytes, all `fill`, all compared.
    explicit ByteCheck(int len, quint8 fill = 0);
    // From known bytes, all compared.
    explicit ByteCheck(const QByteArray &expected);
    ByteCheck &set(int offset, const QByteArray &b);
    ByteCheck &setU8(int offset, quint8 v);
    ByteCheck &setU16(int offset, quint16 v); // little-endian
    ByteCheck &setU32(int offset, quint32 v); // little-endian
    ByteCheck &ignore(int offset, int len);
    // Empty when `actual` (at least size() bytes) matches; else the offsets
    // and values of the first differing bytes.
    QString diff(const quint8 *actual) const;
    int size() const { return expected.size(); }

private:
    QByteArray expected;
    QByteArray mask; // 0: ignored
};

// Records every refusal warning of the settings windows while it lives; no
// modal box is run.
class WarnCatcher
{
public:
    WarnCatcher();
    ~WarnCatcher();
    int count() const { return texts.size(); }
    QStringList texts;
    QStringList titles;
};

// Hosts windows as the main window does: in a document area, with sgClose
// recorded instead of deleting them.
class WindowHost : public QMdiArea
{
    Q_OBJECT

public:
    WindowHost();
    // Adds a window built with this host as its parent and shows it.
    void show(WWinSub *w);
    QList<int> closed; // ids of sgClose, in order

private slots:
    void slClose(int winId);
};

// A link object without a link thread: requests fail, isConnected is false.
TLink *newNullLink(QObject *parent, int mode);

// The push button of `root` with the given text, or nullptr.
QAbstractButton *button(QWidget *root, const QString &text);
// Clicks it; false when there is none.
bool click(QWidget *root, const QString &text);

} // namespace harness

// Compares `len` bytes at `actual` with a ByteCheck inside a test function.
#define HARNESS_COMPARE_BYTES(actual, check)                                          \
    do {                                                                              \
        const QString harnessDiff_ = (check).diff(actual);                            \
        QVERIFY2(harnessDiff_.isEmpty(), qPrintable(harnessDiff_));                   \
    } while (false)

#endif // WINDOWHARNESS_H
