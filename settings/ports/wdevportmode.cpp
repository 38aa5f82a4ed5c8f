/*
 * Keeps one mode page in step with the mode combo. Choosing a mode or loading a record goes
 * through slMode, which deletes the old page, builds the new one with createModel and puts its
 * sub-pages into the tab widget. Loading and storing split the work: byte 0 is handled here, then
 * the page gets the same record pointer for the rest. Signals from the page are passed on, a size
 * change as sgAdjSize and a model change as sgMode.
 */
#include "settings/ports/wdevportmode.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/wdevportpages.h"

#include <QTabWidget>

WDevPortMode::WDevPortMode(QTabWidget *tabs, quint8 *record, int level)
    : WDevPage(tabs, level), tabs(tabs)
{
    Q_UNUSED(record);
    QWidget *grid = createGrid({0.63, 0.37});
    modeBox = new MyComboBox(grid);
    modeBox->setFixedSize(int(grid->minimumWidth() * 0.37 - 2), 20);
    modeBox->addItem(tr("Отключен"), int(PortOff));
    modeBox->addItem(tr("Транзит аудио"), int(PortAud));
    modeBox->addItem(tr("Радио") + QStringLiteral(" IO"), int(PortIo));
    modeBox->addItem(tr("Ретранслятор"), int(PortRep));
    modeBox->addItem(tr("Передатчик") + QStringLiteral(" MOTOROLA GM"), int(PortGmr));
    modeBox->addItem(QStringLiteral("MOTOROLA DM"), int(PortDm));
    modeBox->addItem(tr("Терминал") + QStringLiteral(" MIC"), int(PortMic));
    modeBox->addItem(tr("Панель") + QStringLiteral(" MOTOROLA GM"), int(PortGmp));
    addRow(grid, tr("Режим работы") + ":", modeBox);
    addSection(grid);
    connect(modeBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortMode::slMode);
    setObjectName(tr("Режим"));
    setDefault();
}

WDevPortModel *WDevPortMode::createModel(int code)
{
    WDevPortModel *p = nullptr;
    switch (code) {
    case PortAud: p = new WDevPortAud(this, tabs, level); break;
    case PortDm: p = new WDevPortDm(this, tabs, level); break;
    case PortGmp: p = new WDevPortGmp(this, tabs, level); break;
    case PortGmr: p = new WDevPortGmr(this, tabs, level); break;
    case PortMic: p = new WDevPortMic(this, tabs, level); break;
    case PortRep: p = new WDevPortRep(this, tabs, level); break;
    case PortIo: p = new WDevPortIo(this, tabs, level); break;
    default: break;
    }
    if (p)
        p->setDefault();
    return p;
}

void WDevPortMode::dropPage()
{
    if (!page)
        return;
    // The section is taken out while the page still exists. Deleting the page then deletes its
    // sub-pages too, and Qt drops the tab of a deleted widget by itself.
    removeSection(page);
    disconnect(page, nullptr, this, nullptr);
    delete page;
    page = nullptr;
}

void WDevPortMode::slMode(int index)
{
    Q_UNUSED(index);
    dropPage();
    page = createModel(modeBox->currentValue());
    if (page) {
        connect(page, &WDevPortModel::sgAdjSize, this, &WDevPortMode::slAdjSize);
        page->setDefault();
        addSection(page);
        page->showPages();
        // Connected only once defaults and tabs are in place, so model changes made while building
        // are not passed on and listeners get the single sgMode below.
        connect(page, &WDevPortModel::sgModel, this, &WDevPortMode::slModel);
    }
    // The window follows the new page's height, taller or shorter.
    emit sgAdjSize();
    emit sgMode();
}

void WDevPortMode::slAdjSize()
{
    emit sgAdjSize();
}

void WDevPortMode::slModel()
{
    emit sgMode();
}

void WDevPortMode::load(const quint8 *record)
{
    {
        // Blocked so that slMode runs exactly once, by the direct call below, even when the record
        // holds the mode already shown and the combo would emit nothing.
        const QSignalBlocker block(modeBox);
        modeBox->setCurrentValue(record[0]);
    }
    // Always rebuilt: fresh defaults first, the loaded values over them.
    slMode(modeBox->currentIndex());
    if (page)
        page->load(record);
}

bool WDevPortMode::store(quint8 *record)
{
    // Clears bytes 0 and 1. Byte 1 stays 0 when there is no page; otherwise the page writes its
    // model code there.
    storeLe16(record, 0);
    record[0] = quint8(modeBox->currentValue());
    return page ? page->store(record) : true;
}

void WDevPortMode::setDefault()
{
    // With a page open the mode is kept and only the page is reset; the switch to "off" happens
    // only when there is none.
    if (page) {
        page->setDefault();
        return;
    }
    {
        const QSignalBlocker block(modeBox);
        modeBox->setCurrentValue(PortOff);
    }
    slMode(modeBox->currentIndex());
}

void WDevPortMode::saveDefaults(quint8 *record)
{
    for (int i = 0; i < modeBox->count(); ++i) {
        WDevPortModel *p = createModel(modeBox->itemData(i).toInt());
        if (!p)
            continue;
        p->store(record);
        delete p;
    }
    // The open page has to go first, or setDefault would reset it and keep its mode. The final
    // store then zeroes bytes 0 and 1, while the rest of the record keeps what the pages wrote.
    dropPage();
    setDefault();
    store(record);
}

quint16 WDevPortMode::mode() const
{
    quint16 high = 0;
    if (page) {
        const int m = page->model();
        // A microphone page (mode 5) with model 3 gives 0x0305; an audio page (mode 1), having no
        // model list, gives 0xFF01.
        high = m < 0 ? PortNoModel : quint16(m & 0xFF);
    }
    return quint16(high << 8 | (modeBox->currentValue() & 0xFF));
}
