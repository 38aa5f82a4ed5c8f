#ifndef WDEVPORTPIN_H
#define WDEVPORTPIN_H

#include "settings/common/wdevpage.h"

#include <QList>
#include <QPair>
#include <QVector>

class MyComboBox;

// "Контакты": function and active level of the eight configurable connector
// contacts, one pin pair (function, level) per contact at the block address.
// The page of each port mode differs in its items, its default table and who
// may edit it; the family shares this base.
class WDevPortPin : public WDevPage
{
    Q_OBJECT

public:
    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    MyComboBox *functionBox[8];
    MyComboBox *levelBox[8];

protected:
    using Items = QList<QPair<int, QString>>;

    struct Kind
    {
        int pairsAt;         // block offset of the eight TDevPortPinCfg pairs
        Items row0;          // function items of contact "3"
        Items rows;          // function items of the other contacts
        double levelWidth;   // share of column 2 taken by the level boxes
        bool levelAfterLoad; // the level rule runs once a row is loaded
        bool keepsModel;     // setModel keeps the model code
        bool serviceOnly;    // only the full service mode edits the page
    };

    WDevPortPin(QWidget *parent, int level, const Kind &kind);
    // Default functions of rows 0..7 for the model code.
    virtual QVector<int> defaults(int model) const = 0;
    QWidget *grid;

protected slots:
    void enLvl(int row);

private:
    Kind kind;
    int modelCode = 9;
};

// Pin pairs at DM block offset 2.
class WDevPortDmPin : public WDevPortPin
{
    Q_OBJECT
public:
    WDevPortDmPin(QWidget *parent, int level);
protected:
    QVector<int> defaults(int model) const override;
};

// Pin pairs at radio IO block offset 2; rows can select channel bits.
class WDevPortIoPin : public WDevPortPin
{
    Q_OBJECT
public:
    WDevPortIoPin(QWidget *parent, int level);
protected:
    QVector<int> defaults(int model) const override;
};

// Pin pairs at repeater block offset 2.
class WDevPortRepPin : public WDevPortPin
{
    Q_OBJECT
public:
    WDevPortRepPin(QWidget *parent, int level);
protected:
    QVector<int> defaults(int model) const override;
};

// Pin pairs at microphone terminal block offset 4; editable in the full
// service mode only.
class WDevPortMicPin : public WDevPortPin
{
    Q_OBJECT
public:
    WDevPortMicPin(QWidget *parent, int level);
protected:
    QVector<int> defaults(int model) const override;
};

#endif // WDEVPORTPIN_H
