/*
 * Gives window tests their surroundings: application setup, an editable configuration record, byte
 * comparison, and ways to host and drive windows. A test typically calls initApp() once, fills a
 * CfgFixture, shows a window in a WindowHost, presses buttons by their text and compares the
 * resulting bytes through a ByteCheck. WarnCatcher hooks the modal requests meanwhile, so a
 * refusal ends up in its lists.
 */
#include "tests/harness/windowharness.h"

#include "app/tmodalscope.h"
#include "app/wwinsub.h"
#include "link/tlink.h"
#include "settings/common/wsettingswarn.h"
#include "source/resources.h"
#include "source/termsettings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QtEndian>

#include <cstring>

namespace harness {

// Qt derives its default settings and data locations from these names, so the test organization
// gets its own.
void initApp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("z740-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tz740-1z10"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    initResources();
    TTermSettings::setGlobalPath(QStringLiteral(HARNESS_SETTINGS_PATH));
}

CfgFixture::CfgFixture()
    : rec(new TDevCfg())
{
}

// The range must lie inside the record and may end exactly at TotalSize; a length of 0 writes
// nothing.
void CfgFixture::fill(int offset, int len, quint8 value)
{
    Q_ASSERT(offset >= 0 && len >= 0 && offset + len <= CfgMap::TotalSize);
    std::memset(rec->data() + offset, value, size_t(len));
}

// Returns a deep copy, so a snapshot taken before an action stays unchanged when the record is
// edited.
QByteArray CfgFixture::bytes(int offset, int len) const
{
    Q_ASSERT(offset >= 0 && len >= 0 && offset + len <= CfgMap::TotalSize);
    return QByteArray(reinterpret_cast<const char *>(rec->data() + offset), len);
}

void CfgFixture::setBytes(int offset, const QByteArray &b)
{
    Q_ASSERT(offset >= 0 && offset + b.size() <= CfgMap::TotalSize);
    std::memcpy(rec->data() + offset, b.constData(), size_t(b.size()));
}

ByteCheck::ByteCheck(int len, quint8 fill)
    : expected(len, char(fill)), mask(len, char(1))
{
}

ByteCheck::ByteCheck(const QByteArray &bytes)
    : expected(bytes), mask(bytes.size(), char(1))
{
}

// Replaces as many bytes as it inserts, so expected and mask keep equal length. The mask is
// untouched: setting bytes that were ignored does not bring them back into the comparison.
ByteCheck &ByteCheck::set(int offset, const QByteArray &b)
{
    Q_ASSERT(offset >= 0 && offset + b.size() <= expected.size());
    expected.replace(offset, b.size(), b);
    return *this;
}

ByteCheck &ByteCheck::setU8(int offset, quint8 v)
{
    return set(offset, QByteArray(1, char(v)));
}

// For example, 0x1234 is stored as 34 12.
ByteCheck &ByteCheck::setU16(int offset, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return set(offset, QByteArray(b, 2));
}

ByteCheck &ByteCheck::setU32(int offset, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return set(offset, QByteArray(b, 4));
}

ByteCheck &ByteCheck::ignore(int offset, int len)
{
    Q_ASSERT(offset >= 0 && offset + len <= mask.size());
    for (int i = offset; i < offset + len; ++i)
        mask[i] = 0;
    return *this;
}

// Counts every unmasked difference but lists only the first eight: ten wrong bytes give "10
// byte(s) differ" and eight entries.
QString ByteCheck::diff(const quint8 *actual) const
{
    QStringList bad;
    int count = 0;
    for (int i = 0; i < expected.size(); ++i) {
        if (!mask.at(i) || actual[i] == quint8(expected.at(i)))
            continue;
        if (++count <= 8)
            bad << QStringLiteral("+%1: 0x%2 expected 0x%3")
                       .arg(i)
                       .arg(actual[i], 2, 16, QLatin1Char('0'))
                       .arg(quint8(expected.at(i)), 2, 16, QLatin1Char('0'));
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 byte(s) differ: ").arg(count) + bad.join(QStringLiteral(", "));
}

WarnCatcher::WarnCatcher()
{
    setModalHook([this](TModalRequest &r) {
        // Other kinds of request are turned down here, before the cast below, which holds only for
        // a message box.
        if (r.kind != TModalRequest::Box)
            return false;
        texts << static_cast<QMessageBox *>(r.dialog)->text();
        titles << r.dialog->windowTitle();
        return true;
    });
}

WarnCatcher::~WarnCatcher()
{
    // The hook captured this object, so it must not outlive it.
    setModalHook(nullptr);
}

WindowHost::WindowHost()
{
    resize(1000, 800);
}

void WindowHost::show(WWinSub *w)
{
    // Connected before the window is added and shown, so a sgClose sent during either is recorded
    // too.
    connect(w, &WWinSub::sgClose, this, &WindowHost::slClose);
    addSubWindow(w, Qt::WindowFlags());
    w->show();
}

void WindowHost::slClose(int winId)
{
    closed << winId;
}

TLink *newNullLink(QObject *parent, int mode)
{
    return new TLink(parent, mode, nullptr);
}

// Searches all descendants and returns the first match. The text must be equal in full, including
// any mnemonic ampersand.
QAbstractButton *button(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    const QList<QAbstractButton *> all = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : all)
        if (b->text() == text)
            return b;
    return nullptr;
}

// True means that the button was found; Qt ignores click() on a disabled one.
bool click(QWidget *root, const QString &text)
{
    QAbstractButton *b = button(root, text);
    if (!b)
        return false;
    b->click();
    return true;
}

} // namespace harness
