/*
 * Builds the boxes a mode page asks for and converts them to and from the packed head of the port
 * record, then passes blocks of the same record to the sub-pages. A model change runs as a
 * cascade: slModel notes the new model, reset restores the common boxes and sub-pages,
 * setModelDefault applies the model's rules, and the sub-pages then receive the model. Loading
 * runs that cascade first and puts the recorded values over its result. Boxes a page lacks stay
 * null, and the code stores fixed substitute values for them.
 */
#include "settings/ports/wdevportmodel.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portwidgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

#include <cmath>

WDevPortModel::WDevPortModel(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPage(parent, level), tabs(tabs)
{
}

// A QPointer turns null when its sub-page has already been destroyed elsewhere, so no page is
// deleted twice here.
WDevPortModel::~WDevPortModel()
{
    // Sub-pages shown as tabs live in the tab widget; they go with their page.
    for (const QPointer<WDevPage> &p : qAsConst(subPages))
        delete p.data();
}

void WDevPortModel::setModelDefault(int model)
{
    Q_UNUSED(model);
}

int WDevPortModel::model() const
{
    return modelBox ? modelBox->currentValue() : -1;
}

QWidget *WDevPortModel::createCommonGrid()
{
    commonGrid = createGrid({0.63, 0.37});
    return commonGrid;
}


QWidget *WDevPortModel::createRelayGroup()
{
    // The label column takes 0.65 and the eight check columns 8 * 0.04375 = 0.35, which together
    // fill the width exactly.
    relayGroup = createGrid({0.65, 0.04375, 0.04375, 0.04375, 0.04375, 0.04375, 0.04375, 0.04375, 0.04375});
    addAt(relayGroup, 0, new QLabel(tr("Включение обратной трансляции"), relayGroup), Qt::AlignLeft);
    for (int i = 0; i < 8; ++i)
        addAt(relayGroup, i + 1, new QLabel(QString::number(i + 1), relayGroup), Qt::AlignCenter);
    addAt(relayGroup, 0, new QLabel(tr("аудио выхода на IP соединения:"), relayGroup), Qt::AlignLeft);
    for (int i = 0; i < 8; ++i) {
        relayBox[i] = new QCheckBox(relayGroup);
        relayBox[i]->setFixedSize(18, 18);
        addAt(relayGroup, i + 1, relayBox[i], Qt::AlignCenter);
    }
    return relayGroup;
}

void WDevPortModel::addModelBox(const QList<PortModelItem> &models)
{
    modelBox = newPortCombo(commonGrid, portColumn1(commonGrid), models);
    // Has to match the list before the first reset, which compares the requested model with
    // currentModel to decide whether the change cascade is needed.
    currentModel = quint8(modelBox->currentValue());
    addRow(commonGrid, tr("Тип подключаемого устройства") + ":", modelBox);
    connect(modelBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortModel::slModel);
}

void WDevPortModel::addIpControlBox()
{
    ipControlBox = newPortCombo(commonGrid, portColumn1(commonGrid), {{0, tr("Отключено")}, {1, tr("Включено")}});
    addRow(commonGrid, tr("Управление без IP связи") + ":", ipControlBox);
}

void WDevPortModel::addPowerOutBox()
{
    // The codes run against the shown order: "off" is 2, not 0, and 2 is also what saveCommon
    // writes when this box is missing.
    powerOutBox = newPortCombo(commonGrid, portColumn1(commonGrid),
                           {{2, tr("Отключено")}, {1, tr("Включено")}, {0, tr("Включено при IP связи")}});
    addRow(commonGrid, tr("Питание для внешнего устройства") + ":", powerOutBox);
}

void WDevPortModel::addPowerInBox()
{
    powerInBox = newPortCombo(commonGrid, portColumn1(commonGrid), {{0, tr("Отключено")}, {1, tr("Включено")}});
    addRow(commonGrid, tr("Питание от внешнего устройства") + ":", powerInBox);
    voltageBox = new QDoubleSpinBox(commonGrid);
    voltageBox->setFixedSize(70, 20);
    voltageBox->setDecimals(1);
    voltageBox->setRange(0.0, 15.5);
    voltageBox->setSingleStep(0.1);
    addRow(commonGrid, tr("Контроль внешнего питания, В") + ":", voltageBox);
    connect(powerInBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortModel::slPwrInp);
}

void WDevPortModel::addLevelBox()
{
    const QString mv = tr("мВ");
    levelBox = newPortCombo(commonGrid, 70,
                        {{4, tr("Откл.")}, {0, QStringLiteral("10 ") + mv}, {1, QStringLiteral("80 ") + mv},
                         {2, QStringLiteral("350 ") + mv}, {3, QStringLiteral("700 ") + mv}});
    addRow(commonGrid, tr("Ном. уровень аудио выхода") + ":", levelBox);
}

void WDevPortModel::addSyncBox()
{
    // The first letter of the label is a Latin C.
    syncBox = newPortCombo(commonGrid, portColumn1(commonGrid), {{0, tr("Отключено")}, {1, tr("Включено")}});
    addRow(commonGrid, tr("Cинхронизации IP соединений") + ":", syncBox);
    timerBox = new QDoubleSpinBox(commonGrid);
    timerBox->setFixedSize(70, 20);
    timerBox->setAlignment(Qt::AlignRight);
    timerBox->setDecimals(0);
    timerBox->setRange(0, 5000);
    timerBox->setSingleStep(25);
    addRow(commonGrid, tr("Таймер синхронизации, мс:"), timerBox);
    connect(syncBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortModel::slSync);
}

// Derived constructors call this before addPage, which looks at modelBox. The grid comes first
// because the add functions place their boxes in it, and the order of the rows is fixed here
// whatever the order of the flags. Each change signal is connected after its combo has been
// filled, so building triggers no cascade.
void WDevPortModel::buildCommon(int boxes, const QList<PortModelItem> &models)
{
    createCommonGrid();
    if (boxes & BoxRelay)
        createRelayGroup();
    if (boxes & BoxModel)
        addModelBox(models);
    if (boxes & BoxIpControl)
        addIpControlBox();
    if (boxes & BoxPowerOut)
        addPowerOutBox();
    if (boxes & BoxPowerIn)
        addPowerInBox();
    if (boxes & BoxLevel)
        addLevelBox();
    if (boxes & BoxSync)
        addSyncBox();
    addSection(commonGrid);
    if (relayGroup)
        addSection(relayGroup);
    setObjectName(tr("Режим"));
}

void WDevPortModel::addPage(int key, WDevPage *p, int offset)
{
    if (!p)
        return;
    // A model-dependent sub-page thus starts from the list's current model; on a page without a
    // model list setModel is not called. Each sub-page needs its own key, since a repeated one
    // would replace the earlier entry, but several may share an offset.
    if (modelBox)
        p->setModel(currentModel);
    subPages.insert(key, p);
    pageOffsets.insert(key, offset);
}

void WDevPortModel::setPowerIn(int v)
{
    if (!powerInBox)
        return;
    powerInBox->setCurrentValue(v);
    // Called directly because an unchanged index emits no signal, and the voltage box must still
    // be enabled or disabled to match.
    slPwrInp(powerInBox->currentIndex());
}

void WDevPortModel::setVoltage(double v)
{
    if (voltageBox)
        voltageBox->setValue(v);
}

void WDevPortModel::setLevel(int v, bool enabled)
{
    if (!levelBox)
        return;
    levelBox->setCurrentValue(v);
    levelBox->setEnabled(enabled);
}

// When the model differs from the current one, the work is finished by the change cascade, which
// calls reset again with the model now current. That second call takes the lower path, so the
// recursion ends after one level. Example: with model 0 current, reset(3) selects 3, slModel sets
// currentModel to 3, and the nested reset(3) applies the defaults.
void WDevPortModel::reset(int model)
{
    if (ipControlBox)
        ipControlBox->setCurrentValue(1);
    if (powerOutBox)
        powerOutBox->setCurrentValue(2);
    if (powerInBox) {
        setPowerIn(0);
        voltageBox->setValue(0);
    }
    if (levelBox)
        levelBox->setCurrentValue(LevelOff);
    if (syncBox) {
        syncBox->setCurrentValue(0);
        slSync(syncBox->currentIndex());
        timerBox->setValue(0);
    }
    for (QCheckBox *b : relayBox)
        if (b)
            b->setChecked(false);

    if (modelBox && model != currentModel) {
        const int before = modelBox->currentIndex();
        modelBox->setCurrentValue(model);
        // The list's change signal runs the cascade; a value the list does
        // not hold may leave the index where it was.
        if (modelBox->currentIndex() == before)
            slModel(before);
        return;
    }
    // Runs after the common defaults above because it overrides some of them, such as the level
    // and the voltage. Pages without a model list get model 0.
    setModelDefault(modelBox ? model : 0);
    for (const QPointer<WDevPage> &p : qAsConst(subPages))
        if (p)
            p->setDefault();
}

void WDevPortModel::slModel(int index)
{
    Q_UNUSED(index);
    // Must be set before reset is called: it makes the models equal there and so stops the cascade
    // from starting over.
    currentModel = quint8(modelBox->currentValue());
    reset(currentModel);
    setModelDefault(currentModel);
    for (const QPointer<WDevPage> &p : qAsConst(subPages))
        if (p)
            p->setModel(currentModel);
    emit sgModel();
}

void WDevPortModel::slAdjSize()
{
    emit sgAdjSize();
}

void WDevPortModel::slSync(int index)
{
    Q_UNUSED(index);
    if (!syncBox)
        return;
    const bool on = syncBox->currentValue() == 1;
    // With synchronisation off the timer is locked at 0, so anyone setting both must set the timer
    // after this has run.
    timerBox->setEnabled(on);
    if (!on)
        timerBox->setValue(0);
}

void WDevPortModel::slPwrInp(int index)
{
    Q_UNUSED(index);
    if (powerInBox)
        voltageBox->setEnabled(powerInBox->currentValue() == 1);
}

// Byte 2 packs power output in bits 0-2, power input in bit 3, level in bits 4-6 and
// synchronisation in bit 7. Example: output off (2), input on (0x08), 350 mV (2 << 4 = 0x20) and
// no synchronisation give 0x2A. Missing boxes count as output off and level off.
bool WDevPortModel::saveCommon(quint8 *record)
{
    record[1] = modelBox ? quint8(modelBox->currentValue()) : PortNoModel;
    storeLe16(record + 2, 0);
    quint8 power = 0;
    power |= quint8((powerOutBox ? powerOutBox->currentValue() : 2) & 0x07);
    const bool powerIn = powerInBox && powerInBox->currentValue() == 1;
    if (powerIn)
        power |= 0x08;
    power |= quint8(((levelBox ? levelBox->currentValue() : 4) & 0x07) << 4);
    const bool sync = syncBox && syncBox->currentValue() == 1;
    if (sync)
        power |= 0x80;
    record[2] = power;
    record[3] = quint8(ipControlBox ? ipControlBox->currentValue() & 1 : 0);
    quint16 volts = 0;
    // The voltage is stored in 1/4096 V: 9.5 V becomes 38912 (0x9800). Truncation does no harm to
    // the shown value: 12.1 V gives 49561, which loads as 12.0998 and is rounded back to 12.1 by
    // the one-decimal box. With the power input off, 0 is stored whatever the box shows.
    if (powerIn)
        volts = quint16(qMin(65535.0, std::trunc(voltageBox->value() * 4096.0)));
    storeLe16(record + 8, volts);
    // Stored in steps of 25 ms, rounded down: 130 ms becomes 5 and loads back as 125 ms.
    storeLe16(record + 4, sync ? quint16(std::trunc(timerBox->value() / 25.0)) : 0);
    // Bit 0 stands for connection 1 and bit 7 for connection 8, so connections 1 and 3 give 0x05.
    // The high byte is always 0.
    quint16 relay = 0;
    for (int i = 0; i < 8; ++i)
        if (relayBox[i] && relayBox[i]->isChecked())
            relay |= quint16(1u << i);
    storeLe16(record + 6, relay);
    return true;
}

void WDevPortModel::loadCommon(const quint8 *record)
{
    if (modelBox) {
        {
            // The signal is held back so that the cascade runs once, by the direct call below,
            // even if the recorded model is already selected.
            const QSignalBlocker block(modelBox);
            modelBox->setCurrentValue(record[1]);
        }
        // Must come before the other boxes are read, because it resets them all and gives the
        // sub-pages their defaults.
        slModel(modelBox->currentIndex());
    }
    if (ipControlBox)
        ipControlBox->setCurrentValue(record[3] & 0x01);
    if (powerOutBox)
        powerOutBox->setCurrentValue(record[2] & 0x07);
    if (powerInBox) {
        setPowerIn((record[2] >> 3) & 0x01);
        // The spin box clamps what it is given, so a record above 15.5 V shows as 15.5.
        voltageBox->setValue(loadLe16(record + 8) / 4096.0);
    }
    if (levelBox)
        levelBox->setCurrentValue((record[2] >> 4) & 0x07);
    if (syncBox) {
        syncBox->setCurrentValue((record[2] >> 7) & 0x01);
        slSync(syncBox->currentIndex());
        // Set after slSync, which zeroes the timer when synchronisation is off. More than 200
        // steps are clamped to the box's limit of 5000 ms.
        timerBox->setValue(loadLe16(record + 4) * 25.0);
    }
    const quint16 relay = loadLe16(record + 6);
    for (int i = 0; i < 8; ++i)
        if (relayBox[i])
            relayBox[i]->setChecked(relay & (1u << i));
}

// An unknown key or a deleted sub-page counts as a refusal here, whereas loadPage skips it
// silently.
bool WDevPortModel::savePage(int key, quint8 *address)
{
    WDevPage *p = page(key);
    return p && p->store(address);
}

void WDevPortModel::loadPage(int key, const quint8 *address)
{
    if (WDevPage *p = page(key))
        p->load(address);
}

// When a sub-page refuses, the head and the blocks of the pages before it have already been
// written to the record.
bool WDevPortModel::store(quint8 *record)
{
    if (!saveCommon(record))
        return false;
    for (auto it = pageOffsets.constBegin(); it != pageOffsets.constEnd(); ++it)
        if (!savePage(it.key(), record + it.value()))
            return false;
    return true;
}

void WDevPortModel::load(const quint8 *record)
{
    loadCommon(record);
    for (auto it = pageOffsets.constBegin(); it != pageOffsets.constEnd(); ++it)
        loadPage(it.key(), record + it.value());
}

void WDevPortModel::setDefault()
{
    reset(defaultModel);
}

void WDevPortModel::showPages()
{
    if (!tabs)
        return;
    for (const QPointer<WDevPage> &p : qAsConst(subPages)) {
        if (!p)
            continue;
        if (!p->isActive()) {
            p->hide();
            continue;
        }
        // Lets the function be called repeatedly without adding a tab twice. addTab gives the page
        // to the tab widget, so it is no longer a child of the widget it was created with.
        if (tabs->indexOf(p) < 0) {
            p->show();
            tabs->addTab(p, p->objectName());
        }
    }
}
