#ifndef WDEVPHYMODE_H
#define WDEVPHYMODE_H

#include "settings/device/wdevphypage.h"

class MyComboBox;

// The PHY page "Режимы": cable kind, speed and duplex, and the link options
// of the PHY record (bytes 0-2; byte 3 is not this page's).
class WDevPhyMode : public WDevPhyPage
{
    Q_OBJECT

public:
    WDevPhyMode(QWidget *parent, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

    MyComboBox *cable;
    MyComboBox *speed;
    MyComboBox *recovery;
    MyComboBox *autoDetect;
    MyComboBox *connection;

private slots:
    void slMdi(int index);

private:
    QWidget *grid;
};

#endif // WDEVPHYMODE_H
