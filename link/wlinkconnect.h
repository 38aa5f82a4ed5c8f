#ifndef WLINKCONNECT_H
#define WLINKCONNECT_H

#include <QDialog>
#include <QString>

#include "link/tlinkcfg.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// Modal dialog in which the user chooses how the terminal reaches the
// controller: not at all, over the network or over the USB serial bridge. It
// edits the given link settings in place and is accepted only through "Ввод".
class WLinkConnect : public QDialog
{
    Q_OBJECT

public:
    // The caller keeps `cfg` alive until exec() returns.
    WLinkConnect(QWidget *parent, TLinkCfg *cfg);

    void load(const TLinkCfg &cfg);
    bool store(TLinkCfg &cfg);
    // Keeps the items that name present USB bridges (vendor 0x10C4, product
    // 0xEA60) and appends the bridges not yet listed.
    static void updatePorts(QComboBox *combo);

    // Widgets, for tests.
    QComboBox *kindSelector() const { return kindCombo; }
    QComboBox *portSelector() const { return portCombo; }
    QComboBox *interfaceSelector() const { return ifaceCombo; }
    QComboBox *addressingSelector() const { return addrCombo; }
    QLineEdit *addressField() const { return addrEdit; }
    QSpinBox *portField() const { return portSpin; }
    QLineEdit *userField() const { return userEdit; }
    QLineEdit *passwordField() const { return passwordEdit; }
    QCheckBox *showPasswordBox() const { return showPassword; }
    bool networkShown() const;
    bool serialShown() const;

private slots:
    void slMode(int index);
    void slAddr(int index);
    void slUserPwd(int state);
    void slExit();
    void slEnter();

private:
    QWidget *createSection(QWidget **grid);
    void addRow(QWidget *grid, const QString &label, QWidget *value);
    void putSection(int position, QWidget *section);
    void takeSection(QWidget *section);
    void fitSize();
    // The address field works in address mode (0) or name mode (1) and keeps
    // the last address and the last name apart.
    void setAddrMode(int mode);
    bool getAddr(quint32 *addr);

    TLinkCfg *record;
    QVBoxLayout *mainLayout;
    QWidget *kindSection;
    QFrame *separator1;
    QWidget *networkSection;
    QWidget *serialSection;
    QFrame *separator2;
    QWidget *buttonSection;
    QComboBox *kindCombo;
    QComboBox *portCombo;
    QComboBox *ifaceCombo;
    QComboBox *addrCombo;
    QLineEdit *addrEdit;
    QSpinBox *portSpin;
    QLineEdit *userEdit;
    QLineEdit *passwordEdit;
    QCheckBox *showPassword;
    int addrMode = 1;
    quint32 keptAddr = 0;
    QString keptName;
};

#endif // WLINKCONNECT_H
