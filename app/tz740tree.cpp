// Device tree and task items.

#include "app/tz740.h"

#include "app/cdevtree.h"
#include "device/tdevcfg.h"
#include "link/tlink.h"

#include <QAction>
#include <QDockWidget>
#include <QTreeWidgetItem>

// Builds the device tree and ties its items to windows through itemMap, which maps an item to a
// window id; activating an item looks its id up there and opens the window, while a plain group
// has no entry. buildTree clears the tree, lets updateTasks put the tasks group first, then adds
// the branches that the access mode allows. updateTasks can also run alone to match the task items
// and their actions to the link and the record. Since itemMap is keyed by item addresses, entries
// have to go no later than their items.
QTreeWidgetItem *TZ740::addTopGroup(const QString &text, const QString &icon)
{
    QTreeWidgetItem *item = new QTreeWidgetItem(devTree);
    item->setText(0, text);
    item->setIcon(0, QIcon(":/images/" + icon));
    return item;
}

// A top-level item that opens a window itself; the itemMap entry is what sets it apart from
// addTopGroup.
QTreeWidgetItem *TZ740::addTopItem(const QString &text, const QString &icon, int kind, int index)
{
    QTreeWidgetItem *item = addTopGroup(text, icon);
    itemMap.insert(item, makeId(kind, index));
    return item;
}

// Makes no itemMap entry, so slOpenItem ignores the group.
QTreeWidgetItem *TZ740::addGroup(QTreeWidgetItem *parent, const QString &text, const QString &icon)
{
    QTreeWidgetItem *item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setIcon(0, QIcon(":/images/" + icon));
    return item;
}

// The id is built from kind, index and group together, so the same kind and index in another group
// gives its own entry to look up.
QTreeWidgetItem *TZ740::addItem(QTreeWidgetItem *parent, const QString &text, const QString &icon,
                                int kind, int index, int group)
{
    QTreeWidgetItem *item = addGroup(parent, text, icon);
    itemMap.insert(item, makeId(kind, index, group));
    return item;
}

// The map runs from item to id, so the way back is a search over its values. Returns null when no
// item carries the id.
QTreeWidgetItem *TZ740::itemOf(int winId) const
{
    for (auto it = itemMap.constBegin(); it != itemMap.constEnd(); ++it)
        if (it.value() == winId)
            return it.key();
    return nullptr;
}

// Finds the group by its translated text, so the text here must stay the same as in resetTree and
// updateTasks, which create it. Null if the tree has no such group.
QTreeWidgetItem *TZ740::tasksItem() const
{
    const QString text = tr("Задачи");
    for (int i = 0; i < devTree->topLevelItemCount(); ++i)
        if (devTree->topLevelItem(i)->text(0) == text)
            return devTree->topLevelItem(i);
    return nullptr;
}

void TZ740::slOpenItem(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    auto it = itemMap.constFind(item);
    if (it != itemMap.constEnd())
        slWinOpen(it.value());
}

// Expects an empty tree, as closeConfig leaves it; on a filled one it would add a second tasks
// group. The group is added before updateTasks, which otherwise takes the empty tree as a reason
// to set its own title.
void TZ740::resetTree(bool show)
{
    devDock->setWindowTitle(" " + tr("Контроллер"));
    addTopGroup(tr("Задачи"), "db_task.png");
    updateTasks();
    devDock->setVisible(show);
}

void TZ740::clearTree()
{
    // Work on a copy: closing a window may change the map. A device task
    // window stays open (keepsOnRebuild); it only loses its tree item.
    const QMap<QTreeWidgetItem *, int> items = itemMap;
    QList<int> ids;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // The entry goes before the window closes, so itemOf no longer leads to an item about to
        // be deleted.
        itemMap.remove(it.key());
        ids.append(it.value());
    }
    closeWindows(ids, true);
    devTree->clear();
    itemMap.clear();
}

// Rebuilds everything from scratch. Without a record the tree ends up with just the tasks group,
// and show is not applied.
void TZ740::buildTree(bool show)
{
    clearTree();
    // Has to follow clearTree directly: updateTasks creates its group just when the tree is empty,
    // and this also makes it the first branch.
    updateTasks();
    if (!devCfg)
        return;
    // The counterpart of closeConfig, which disables both save actions.
    saveAct->setEnabled(true);
    saveAsAct->setEnabled(true);
    const bool service = accessMode == ModeService;

    // Network.
    QTreeWidgetItem *net = addTopGroup(tr("Сеть"), "net.png");
    if (service)
        addItem(net, tr("ARP"), "arp.png", KindNetArp, 0, 0);
    addItem(net, tr("Сетевое имя"), "server_connect.png", KindNetDhcp, 0, 0);
    QTreeWidgetItem *ports = addGroup(net, tr("Порт 1,2"), "net_channel.png");
    addItem(ports, tr("Коммутатор"), "mux.png", KindNetMux, 0, 0);
    // Labels count from 1 and indexes from 0: "IP 1" is channel 0 and "IP 8" is channel 7.
    for (int i = 0; i < 8; ++i)
        addItem(ports, "IP " + QString::number(i + 1), "net_channel.png", KindNetCh, i, 0);
    QTreeWidgetItem *serv = addGroup(net, tr("Сервис"), "net_channel.png");
    addItem(serv, tr("Пользователь"), "user_add.png", KindUser, 0, 0);
    // Service mode lists channels 8 to 11 as four items. Other modes get a single item labelled
    // 1..4, which opens with index 8. Both use group 2, as defaultConfig does.
    if (service) {
        for (int i = 0; i < 4; ++i)
            addItem(serv, "IP " + QString::number(i + 1), "net_channel.png", KindNetCh, 8 + i, 2);
    } else {
        addItem(serv, "IP " + QStringLiteral("1..4"), "net_channel.png", KindNetCh, 8, 2);
    }
    addItem(net, tr("Драйвер"), "phy.png", KindPhy, 0, 0);

    // Radio ports.
    for (int p = 0; p < 2; ++p) {
        QTreeWidgetItem *port = addTopGroup(tr("Порт") + " " + QString::number(p + 1), "radio.png");
        addItem(port, tr("Параметры"), "radio_port.png", KindPort, p, 0);
        addItem(port, tr("Аудио вход"), "transmit.png", KindCodecInp, p, 0);
        addItem(port, tr("Кодер аудио"), "encoder.png", KindEncoder, p, 0);
        addItem(port, tr("Аудио выход 1"), "mic.png", KindCodecOut, p, 0);
        addItem(port, tr("Аудио выход 2"), "mic.png", KindCodecOutH, p, 0);
        // The second encoder of a port lies two further on: port index 0 has encoders 0 and 2,
        // port index 1 has 1 and 3.
        addItem(port, tr("Кодер аудио") + " L-b", "encoder.png", KindEncoder, p + 2, 0);
    }

    // Other audio functions.
    QTreeWidgetItem *other = addTopGroup(tr("Прочее"), "radio.png");
    if (service)
        addItem(other, tr("Кодек"), "codec.png", KindCodecReg, 0, 0);
    QTreeWidgetItem *decoders = addGroup(other, tr("Декодеры аудио"), "decoder.png");
    for (int i = 0; i < 8; ++i)
        addItem(decoders, tr("Буфер") + " " + QString::number(i + 1), "decoder_ch.png", KindDecoder, i, 0);
    addItem(other, tr("Регистратор"), "recorder_ctrl.png", KindRecorder, 0, 0);

    // Statistics.
    QTreeWidgetItem *stat = addTopGroup(tr("Статистика"), "report.png");
    addItem(stat, tr("Общая"), "report.png", KindReportGeneral, 0, 0);
    addItem(stat, tr("Сеть"), "report.png", KindReportENet, 0, 0);
    addItem(stat, tr("HDLC"), "report.png", KindReportHNet, 0, 0);
    for (int p = 0; p < 2; ++p)
        addItem(stat, tr("Порт ") + QString::number(p + 1), "report.png", KindReportPort, p, 0);
    QTreeWidgetItem *ipPorts = addGroup(stat, tr("IP Порт 1,2"), "net_channel.png");
    for (int i = 0; i < 8; ++i)
        addItem(ipPorts, "IP " + QString::number(i + 1), "report.png", KindReportENetCh, i, 0);
    QTreeWidgetItem *ipServ = addGroup(stat, tr("IP Сервис"), "net_channel.png");
    // Report indexes go on after the eight port channels, so "IP 1" here is 8 and "IP 4" is 11.
    // The group is 0, unlike the settings items of the same channels.
    for (int i = 0; i < 4; ++i)
        addItem(ipServ, "IP " + QString::number(i + 1), "report.png", KindReportENetCh, 8 + i, 0);
    QTreeWidgetItem *ipHdlc = addGroup(stat, tr("IP Hdlc"), "net_channel.png");
    addItem(ipHdlc, tr("IP канал ") + "1", "report.png", KindReportHNetCh, 0, 0);
    QTreeWidgetItem *decStat = addGroup(stat, tr("Декодеры аудио"), "decoder.png");
    for (int i = 0; i < 8; ++i)
        addItem(decStat, tr("Декодер") + " " + QString::number(i + 1), "report.png", KindReportDecCh, i, 0);

    // The terminal's own link.
    if (service) {
        QTreeWidgetItem *own = addTopGroup(QStringLiteral("TZ700 link"), "report.png");
        addItem(own, tr("Общая"), "report.png", KindLinkReportGeneral, 0, 0);
        addItem(own, tr("Сеть"), "report.png", KindLinkReportHNet, 0, 0);
        QTreeWidgetItem *ownIp = addGroup(own, tr("IP Hdlc"), "net_channel.png");
        addItem(ownIp, tr("IP канал ") + "1", "report.png", KindLinkReportHNetCh, 0, 0);
    }

    // Monitor.
    QTreeWidgetItem *monitor = addTopGroup(tr("Монитор"), "monitor.png");
    for (int p = 0; p < 2; ++p) {
        QTreeWidgetItem *port = addGroup(monitor, tr("Порт") + " " + QString::number(p + 1), "radio.png");
        addItem(port, tr("Аудио вход"), "channel.png", KindOscilloscope, p, 0);
        // Inputs take oscilloscope indexes 0 and 1, outputs 2 and 3, so the four items have
        // different ids.
        addItem(port, tr("Аудио выход"), "channel.png", KindOscilloscope, p + 2, 0);
    }
    if (service)
        addItem(monitor, tr("Трассировка"), "trace.png", KindTrace, 0, 0);

    addTopItem(tr("Информация"), "info.png", KindBoard, 0);

    slLog(tr("Загружена конфигурация контроллера ") + "Z-740");
    // Replaces the title that updateTasks gave the empty tree with the name from the loaded
    // record.
    devDock->setWindowTitle(netName());
    devDock->setVisible(show);
}

// Throws the task items away and makes them anew from the link state, the record and the access
// mode, so it can be called after a change in any of these.
void TZ740::updateTasks()
{
    // A missing link counts as not connected.
    const bool connected = devLink && devLink->isConnected();
    QTreeWidgetItem *tasks = tasksItem();
    // An empty tree gets the group here. If the tree has other branches but no tasks group, tasks
    // stays null, and the method ends after switching the actions off.
    if (devTree->topLevelItemCount() == 0) {
        devDock->setWindowTitle(" " + QStringLiteral("Z-740"));
        tasks = addTopGroup(tr("Задачи"), "db_task.png");
    }
    if (tasks) {
        // takeChildren() detaches the items and hands them over to this method, which has to
        // delete them itself.
        const QList<QTreeWidgetItem *> children = tasks->takeChildren();
        QList<int> ids;
        for (QTreeWidgetItem *child : children) {
            auto it = itemMap.find(child);
            if (it != itemMap.end()) {
                ids.append(it.value());
                itemMap.erase(it);
            }
        }
        // Windows close after their ids have left itemMap and before the items are deleted, so
        // closing one cannot reach a dead item through the map.
        closeWindows(ids, true);
        qDeleteAll(children);
    }
    // All three start disabled, so the early return below leaves them off when there is no
    // connection.
    readAct->setEnabled(false);
    writeAct->setEnabled(false);
    resetAct->setEnabled(false);
    if (!connected || !tasks)
        return;
    addItem(tasks, tr("Прочитать"), "db_read.png", KindTaskRead, 0, 0);
    readAct->setEnabled(true);
    // Writing needs a record to send; reading and reset are offered without one.
    if (devCfg) {
        writeAct->setEnabled(true);
        addItem(tasks, tr("Записать"), "db_save.png", KindTaskWrite, 0, 0);
    }
    if (accessMode == ModeFirmware || accessMode == ModeService)
        addItem(tasks, tr("Загрузить ПО"), "db_serv.png", KindTaskFirmware, 0, 0);
    resetAct->setEnabled(true);
    addItem(tasks, tr("Сброс"), "reset_dev.png", KindReset, 0, 0);
}
