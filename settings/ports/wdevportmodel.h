#ifndef WDEVPORTMODEL_H
#define WDEVPORTMODEL_H

#include "settings/common/wdevpage.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>

class MyComboBox;
class QCheckBox;
class QDoubleSpinBox;
class QTabWidget;

// A device model of a mode page's model list: stored code and shown text.
using PortModelItem = QPair<int, QString>;

// Base of the port mode pages. Edits the common head of the port record
// (bytes 1-9: model, external power, output level, synchronisation, back
// relay), owns the mode's sub-pages (shown as further tabs of the port window)
// and brings the page and every sub-page to the defaults of a device model
// whenever the model changes.
//
// load and store handle the head, then every sub-page in ascending key order at
// the block address given with addPage; a sub-page's refusal stops the store.
class WDevPortModel : public WDevPage
{
    Q_OBJECT

public:
    // Common boxes a page can have.
    enum Box {
        BoxModel = 0x01,     // model list
        BoxIpControl = 0x02, // control without IP link
        BoxPowerOut = 0x04,  // power for the external device
        BoxPowerIn = 0x08,   // power from the external device, with its voltage
        BoxLevel = 0x10,     // nominal audio output level
        BoxSync = 0x20,      // synchronisation, with its timer
        BoxRelay = 0x40      // back-relay group
    };

    // Nominal output levels (record +2 bits 4-6) and the usual supply check.
    enum Level { Level10mV = 0, Level80mV = 1, Level350mV = 2, Level700mV = 3, LevelOff = 4 };
    static constexpr double DefaultVolts = 9.5;

    // `parent` is the mode selector, `tabs` the port window's tab widget.
    WDevPortModel(QWidget *parent, QTabWidget *tabs, int level);
    ~WDevPortModel() override;

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    // reset with the page's default model.
    void setDefault() override;

    // Defaults and enabling rules of the common boxes for a device model.
    virtual void setModelDefault(int model);

    // The model list's value, -1 without a model list.
    int model() const;
    // Common boxes to their defaults, then the model's defaults and every
    // sub-page's.
    void reset(int model);
    bool saveCommon(quint8 *record);
    void loadCommon(const quint8 *record);
    bool savePage(int key, quint8 *address);
    void loadPage(int key, const quint8 *address);
    // Active sub-pages not yet tabs become the last tabs; inactive ones hide.
    void showPages();

    WDevPage *page(int key) const { return subPages.value(key).data(); }
    QList<int> pageKeys() const { return subPages.keys(); }

    // The common boxes; null where the page has none.
    MyComboBox *modelBox = nullptr;
    MyComboBox *ipControlBox = nullptr;
    MyComboBox *powerOutBox = nullptr;
    MyComboBox *powerInBox = nullptr;
    QDoubleSpinBox *voltageBox = nullptr;
    MyComboBox *levelBox = nullptr;
    MyComboBox *syncBox = nullptr;
    QDoubleSpinBox *timerBox = nullptr;
    QCheckBox *relayBox[8] = {};

signals:
    void sgAdjSize();
    // The user (or a reset) chose another model in the model list.
    void sgModel();

protected:
    // The common grid, the relay group where `boxes` has BoxRelay, the boxes
    // in their fixed order, both grids placed as sections; object name "Режим".
    void buildCommon(int boxes, const QList<PortModelItem> &models = {});
    QWidget *createCommonGrid();
    QWidget *createRelayGroup();
    void addModelBox(const QList<PortModelItem> &models);
    void addIpControlBox();
    void addPowerOutBox();
    void addPowerInBox();
    void addLevelBox();
    void addSyncBox();
    // Enters a sub-page under `key`, edited at record + `offset`; with a model
    // list the page takes the current model at once.
    void addPage(int key, WDevPage *p, int offset);

    // Helpers of setModelDefault; each does nothing where the box is missing.
    void setPowerIn(int v);
    void setVoltage(double v);
    void setLevel(int v, bool enabled);

    QTabWidget *tabs;
    int defaultModel = 0;

protected slots:
    void slModel(int index);
    void slAdjSize();

private slots:
    void slSync(int index);
    void slPwrInp(int index);

private:
    QMap<int, QPointer<WDevPage>> subPages;
    QMap<int, int> pageOffsets;
    QWidget *commonGrid = nullptr;
    QWidget *relayGroup = nullptr;
    quint8 currentModel = 0;
};

#endif // WDEVPORTMODEL_H
