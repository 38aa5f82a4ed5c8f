/*
 * Edits an account record of one flag byte and two 32-byte enciphered fields. loadUser deciphers
 * the name and password into the edits; a field that gives no text is shown empty and its stored
 * bytes are set aside in keptName or keptPassword. storeUser writes those bytes back unchanged, or
 * else enciphers what the edits hold. The change signals of the edits and the enable box clear
 * both kept arrays, so code that sets these widgets must fill the arrays afterwards. Both
 * directions need the cipher from the terminal settings.
 */
#include "settings/device/wdevuser.h"

#include "device/tdevcfg.h"
#include "settings/common/inputsnapshot.h"
#include "settings/common/textlimit.h"
#include "settings/common/wsettingsform.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>

#include <cstring>

namespace {
// Byte 0 is the enable flag, bytes 1 to 32 the name and bytes 33 to 64 the password.
constexpr int UserNameOff = 1;
constexpr int UserPasswordOff = 33;

bool accountCipher(TCipherParams *p)
{
    return TTermSettings::global().cipher(TTermSettings::UseAccount, p);
}

QString defaultPassword()
{
    QString s;
    if (!TTermSettings::global().text(QStringLiteral("account/defaultPassword"), &s))
        s.clear();
    return s;
}
} // namespace

WDevUser::WDevUser(QWidget *parent, int winId, TUserCfg *user, int mode)
    : WDevCfgWin(parent, winId, mode), record(reinterpret_cast<quint8 *>(user))
{
    setWindowIcon(QIcon(":/images/arp.png"));
    const int gw = WinWidth - 20;
    QWidget *grid = createFormGrid(this, gw, {0.5, 0.5});
    const QSize editSize(gw / 2 - 2, 20);
    enable = new QCheckBox(grid);
    enable->setFixedSize(20, 20);
    name = new QLineEdit(grid);
    name->setFixedSize(editSize);
    // This counts characters, not bytes: sixteen three-byte characters would need 48 bytes, so
    // slLimit cuts again by UTF-8 length.
    name->setMaxLength(16);
    show = new QCheckBox(grid);
    show->setFixedSize(20, 20);
    markNotStored(show);
    password = new QLineEdit(grid);
    password->setFixedSize(editSize);
    password->setMaxLength(16);
    password->setEchoMode(QLineEdit::Password);
    addGridRow(grid, tr("Добавить пользователя"), enable);
    addGridRow(grid, tr("Имя"), name);
    addGridRow(grid, tr("Показать пароль"), show);
    addGridRow(grid, tr("Установить пароль"), password);

    setFormBody({grid});
    connect(enable, &QCheckBox::stateChanged, this, &WDevUser::slUser);
    connect(show, &QCheckBox::stateChanged, this, &WDevUser::slShow);
    connect(name, &QLineEdit::textChanged, this, &WDevUser::slLimit);
    connect(password, &QLineEdit::textChanged, this, &WDevUser::slLimit);
    // Any edit of the account makes what the window shows the account.
    connect(name, &QLineEdit::textChanged, this, &WDevUser::dropKept);
    connect(password, &QLineEdit::textChanged, this, &WDevUser::dropKept);
    connect(enable, &QCheckBox::stateChanged, this, &WDevUser::dropKept);

    slDefault();
    finishConstruction();
}

void WDevUser::loadRecord()
{
    if (record)
        loadUser(record);
}

// A text is kept within the field's bytes, cut between characters, so that
// what is stored is what the edit shows.
void WDevUser::slLimit()
{
    for (QLineEdit *e : {name, password}) {
        const QString cut = utf8Prefix(e->text(), FieldSize);
        // setText emits textChanged and enters slLimit again; the second pass finds nothing left
        // to cut, which ends it.
        if (cut.size() != e->text().size()) {
            // setText moves the cursor to the end, so the old position is put back, limited to the
            // shorter text.
            const int pos = qMin(e->cursorPosition(), cut.size());
            e->setText(cut);
            e->setCursorPosition(pos);
        }
    }
}

void WDevUser::slUser(int state)
{
    const bool on = state == Qt::Checked;
    name->setEnabled(on);
    show->setEnabled(on);
    password->setEnabled(on);
}

void WDevUser::slShow(int state)
{
    password->setEchoMode(state == Qt::Checked ? QLineEdit::Normal : QLineEdit::Password);
}

void WDevUser::dropKept()
{
    // An empty array fails the size test in storeUser, which then takes the field from its edit.
    keptName.clear();
    keptPassword.clear();
}

// The defaults become the account even where they equal what is shown, so
// no change signal drops the kept bytes.
void WDevUser::slDefault()
{
    dropKept();
    enable->setChecked(true);
    name->setText(QStringLiteral("admin"));
    password->setText(defaultPassword());
    show->setChecked(false);
    // A box already in the wanted state emits no stateChanged, so the dependent widgets are set
    // directly.
    slUser(enable->checkState());
    slShow(show->checkState());
}

bool WDevUser::holdsUnsavedEdits() const
{
    TCipherParams p;
    const bool haveCipher = accountCipher(&p);
    std::memset(&p, 0, sizeof p);
    return haveCipher && WDevCfgWin::holdsUnsavedEdits();
}

bool WDevUser::storeUser(quint8 *rec)
{
    TCipherParams p;
    if (!rec || !accountCipher(&p))
        return false;
    TXtea cipher(p.key, p.delta, p.rounds);
    // The record is assembled here and copied at the end, so no partly built record reaches rec.
    quint8 out[CfgMap::UserSize];
    out[0] = enable->isChecked() ? 1 : 0;
    const struct
    {
        QLineEdit *edit;
        const QByteArray &kept;
        int at;
    } fields[] = {{name, keptName, UserNameOff}, {password, keptPassword, UserPasswordOff}};
    for (const auto &f : fields) {
        // A full-size array means the field loaded as no text and the account has not been edited
        // since.
        if (f.kept.size() == FieldSize) {
            std::memcpy(out + f.at, f.kept.constData(), FieldSize);
            continue;
        }
        strToField(utf8Prefix(f.edit->text(), FieldSize), out + f.at, FieldSize);
        cipher.encrypt(out + f.at, out + f.at, FieldSize);
    }
    std::memcpy(rec, out, sizeof out);
    std::memset(out, 0, sizeof out);
    return true;
}

void WDevUser::loadUser(const quint8 *rec)
{
    TCipherParams p;
    char field[FieldSize];
    QByteArray kept[2];
    if (rec && accountCipher(&p)) {
        TXtea cipher(p.key, p.delta, p.rounds);
        const int at[2] = {UserNameOff, UserPasswordOff};
        QLineEdit *edits[2] = {name, password};
        for (int i = 0; i < 2; ++i) {
            // Copied before deciphering, because storeUser must put back the enciphered bytes.
            const QByteArray stored(reinterpret_cast<const char *>(rec + at[i]), FieldSize);
            cipher.decrypt(rec + at[i], field, FieldSize);
            QString text;
            // Zero bytes were never enciphered: the field was never written.
            if (stored.count('\0') == FieldSize || !textFromField(field, FieldSize, &text)) {
                text.clear();
                kept[i] = stored;
            }
            edits[i]->setText(text);
        }
        std::memset(field, 0, sizeof field);
    } else {
        // With no record or no cipher nothing is kept either: both arrays end up empty.
        name->clear();
        password->clear();
    }
    // Only bit 0 counts, and it is read even when the cipher is missing.
    enable->setChecked(rec && (rec[0] & 1));
    slUser(enable->checkState());
    show->setChecked(false);
    // Set last: the change signals above drop what is kept.
    keptName = kept[0];
    keptPassword = kept[1];
}
