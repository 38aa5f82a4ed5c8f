#ifndef WDEVUSER_H
#define WDEVUSER_H

#include "settings/common/wdevcfgwin.h"

class QCheckBox;
class QLineEdit;
struct TUserCfg;

// Window kind 9: the controller's user account. The record holds the name
// and the password enciphered with the terminal's account cipher; the window
// shows deciphered copies and enciphers again on "Сохранить".
class WDevUser : public WDevCfgWin
{
    Q_OBJECT

public:
    enum { FieldSize = 32 };

    WDevUser(QWidget *parent, int winId, TUserCfg *user, int mode);

    // Widgets to record; false (nothing written) when the account cipher is
    // not set up in the terminal settings. Fields that did not load as text
    // are written back as they were stored until the account is edited (name,
    // password or the enable box) or reset: from then on both fields are
    // written from the edits.
    bool storeUser(quint8 *rec);
    // A field whose deciphered bytes are not text (never written, or written
    // with other keys) is shown empty.
    void loadUser(const quint8 *rec);

    QLineEdit *nameEdit() const { return name; }
    QLineEdit *passwordEdit() const { return password; }
    QCheckBox *enableBox() const { return enable; }
    QCheckBox *showBox() const { return show; }

    void slDefault() override;

    // Without the account cipher nothing can be stored, and nothing is lost.
    bool holdsUnsavedEdits() const override;

protected:
    void loadRecord() override;
    void storeRecord() override { storeUser(record); }
    bool saveRecord() override { return storeUser(record); }

private:
    void slUser(int state);
    void slShow(int state);
    void slLimit();
    void dropKept();

    quint8 *record;
    QLineEdit *name;
    QLineEdit *password;
    QCheckBox *enable;
    QCheckBox *show;
    // The stored (enciphered) bytes of a field that loaded as no text; both
    // empty once the account is edited or reset.
    QByteArray keptName;
    QByteArray keptPassword;
};

#endif // WDEVUSER_H
