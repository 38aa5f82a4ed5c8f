#if !defined(Z740_SHELL)
#error "app/wlinkconnect.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef WLINKCONNECT_H
#define WLINKCONNECT_H

#include <QDialog>
#include <QString>

#include "link/tlinkcfg.h"
#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"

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
    // 0xEA60) and the configured absolute port name, and appends the bridges
    // not yet listed.
    static void updatePorts(QComboBox *combo);

    // Widgets, for tests.
    MyComboBox *kindSelector() const { return kindCombo; }
    MyComboBox *portSelector() const { return portCombo; }
    MyComboBox *interfaceSelector() const { return ifaceCombo; }
    MyComboBox *addressingSelector() const { return addrCombo; }
    TIpAddrEdit *addressField() const { return addrEdit; }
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

protected:
    // Widens what the dialog shows where a text would be cut.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createSection(QWidget **grid);
    void addRow(QWidget *grid, const QString &label, QWidget *value);
    void putSection(int position, QWidget *section);
    void takeSection(QWidget *section);
    void fitSize();
    void offerConfiguredPort(const QString &name);

    TLinkCfg *record;
    QVBoxLayout *mainLayout;
    QWidget *kindSection;
    QFrame *separator1;
    QWidget *networkSection;
    QWidget *serialSection;
    QFrame *separator2;
    QWidget *buttonSection;
    MyComboBox *kindCombo;
    MyComboBox *portCombo;
    MyComboBox *ifaceCombo;
    MyComboBox *addrCombo;
    TIpAddrEdit *addrEdit;
    QSpinBox *portSpin;
    QLineEdit *userEdit;
    QLineEdit *passwordEdit;
    QCheckBox *showPassword;
};

#endif // WLINKCONNECT_H
