#include "app/tz740.h"

#include "app/appsetup.h"
#include "app/cdevtree.h"
#include "app/clogedit.h"
#include "app/tmodalscope.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/wdevtask.h"
#include "link/stack/nwstack.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "app/wlinkconnect.h"
#include "source/termsettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalMapper>
#include <QStatusBar>
#include <QTextCursor>
#include <QTime>
#include <QToolBar>

#include <cstring>

TZ740::TZ740()
    : QMainWindow(nullptr, Qt::WindowFlags())
{
    setAttribute(Qt::WA_DeleteOnClose);
    appName = QCoreApplication::applicationName();
    if (appName.isEmpty())
        appName = QStringLiteral("TZ740");
    appDir = QCoreApplication::applicationDirPath() + "/";
    accessMode = ModeUser;

    nwHooksInit();
    nwPoolsInit();

    TLinkCfg linkCfg;
    std::memset(&linkCfg, 0, sizeof(linkCfg));
    int geometry[4] = {0, 0, 0, 0};
    const bool haveIni = readIni(linkCfg, geometry, reserved, sizeof(reserved));

    mdiArea = new QMdiArea();
    mdiArea->setAttribute(Qt::WA_DeleteOnClose);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    devCfg = nullptr;
    curFile.clear();

    winMapper = new QSignalMapper(this);
    panelMapper = new QSignalMapper(this);
    visibilityMapper = new QSignalMapper(this);

    setWindowTitle(tr("Терминал") + " " + "TZ-740" + " " + QCoreApplication::applicationVersion());
    setWindowIcon(QIcon(":/images/chip.png"));
    setMinimumSize(150, 200);

    if (haveIni) {
        setGeometry(geometry[0], geometry[1], geometry[2], geometry[3]);
        // A saved geometry larger than the screen (a settings file made for
        // another screen) is fitted into what the screen offers.
        const QRect saved = QWidget::geometry();
        QScreen *screen = QGuiApplication::screenAt(saved.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect fitted = screen ? fitIntoArea(saved, screen->availableGeometry()) : saved;
        if (fitted != saved)
            setGeometry(fitted);
        devLink = new TLink(this, accessMode, &linkCfg);
    } else {
        resize(900, 600);
        devLink = new TLink(this, accessMode, nullptr);
    }
    connect(devLink, &TLink::sgConnect, this, &TZ740::slDevConnect);
    connect(devLink, &TLink::sgMessage, this, &TZ740::slDevMessage);

    createActions();
    createMenus();
    createToolBars();
    createDocks();
    statusBar();
    reportTermSettings();
    if (!haveIni && !iniError.isEmpty())
        slLog(iniError);

    connect(winMapper, &QSignalMapper::mappedInt, this, &TZ740::slWinOpen);
    connect(panelMapper, &QSignalMapper::mappedInt, this, &TZ740::slShowPanels);
    connect(visibilityMapper, &QSignalMapper::mappedInt, this, &TZ740::slVisibilityPanels);
    connect(TModalScope::notifier(), &TModalNotifier::sgIdle, this, [this]() { runPostponed(); },
            Qt::QueuedConnection);
}

// Settings the terminal cannot work without are named in the log at start,
// not only when an operation needs them.
void TZ740::reportTermSettings()
{
    const TTermSettings &ts = TTermSettings::global();
    QStringList lines;
    for (const char *use : {TTermSettings::UseSettings, TTermSettings::UseMcd, TTermSettings::UseAccount,
                            TTermSettings::UseLogin}) {
        for (const QString &error : ts.cipherErrors(use))
            if (!lines.contains(error))
                lines << error;
    }
    lines << ts.problems();
    for (const QString &line : qAsConst(lines))
        slLog(line);
}

TZ740::~TZ740()
{
    // Normally closeEvent has already dropped everything; a window destroyed
    // without being closed still releases its children before the link.
    shuttingDown = true;
    if (devLink) {
        const QList<int> ids = winMap.keys();
        for (int id : ids)
            slWinClose(id);
        for (const QPointer<QWidget> &w : qAsConst(closedInLoop))
            if (w)
                w->deleteLater();
        closedInLoop.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        disconnect(devLink, nullptr, this, nullptr);
        delete devLink;
        devLink = nullptr;
    }
    delete devCfg;
    devCfg = nullptr;
    // The window base destroys the children after this: the docks report
    // their visibility on the way, and nothing may reach this window's slots
    // by then.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        child->disconnect(this);
}

QAction *TZ740::makeAction(const QString &text, const QString &icon, const QString &tip,
                           const char *name)
{
    QAction *act = new QAction(text, this);
    if (!icon.isEmpty())
        act->setIcon(QIcon(":/images/" + icon));
    act->setStatusTip(tip);
    act->setObjectName(QString::fromLatin1(name));
    return act;
}

QAction *TZ740::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void TZ740::createActions()
{
    newAct = makeAction("&" + tr("Создать"), "page.png", tr("Cоздать файл конфигурации устройства"), "newAct");
    newAct->setShortcuts(QKeySequence::New);
    connect(newAct, &QAction::triggered, this, &TZ740::slCreate);

    openAct = makeAction("&" + tr("Открыть"), "open.png", tr("Открыть файл конфигурации устройства"), "openAct");
    openAct->setShortcuts(QKeySequence::Open);
    connect(openAct, &QAction::triggered, this, &TZ740::slOpen);

    saveAct = makeAction("&" + tr("Сохранить"), "save.png", tr("Сохранить файл конфигурации устройства"), "saveAct");
    saveAct->setShortcuts(QKeySequence::Save);
    saveAct->setEnabled(false);
    connect(saveAct, &QAction::triggered, this, &TZ740::slSave);

    saveAsAct = makeAction("&" + tr("Сохранить как"), "save_as.png",
                           tr("Сохранить файл конфигурации устройства как..."), "saveAsAct");
    saveAsAct->setShortcuts(QKeySequence::SaveAs);
    saveAsAct->setEnabled(false);
    connect(saveAsAct, &QAction::triggered, this, &TZ740::slSaveAs);

    for (int i = 0; i < MaxRecentFiles; ++i) {
        recentActs[i] = new QAction(this);
        recentActs[i]->setObjectName(QStringLiteral("recentAct%1").arg(i));
        recentActs[i]->setVisible(false);
        connect(recentActs[i], &QAction::triggered, this, &TZ740::slOpenRecentFile);
    }

    shutAct = makeAction("&" + tr("Закрыть..."), QString(), tr("Закрыть файл конфигурации устройства"), "shutAct");
    shutAct->setShortcuts(QKeySequence::Close);
    connect(shutAct, &QAction::triggered, this, &TZ740::slShut);

    exitAct = makeAction("&" + tr("Выход"), QString(), tr("Выйти из программы"), "exitAct");
    exitAct->setShortcuts(QKeySequence::Quit);
    connect(exitAct, &QAction::triggered, this, &TZ740::close);

    logPanelAct = makeAction("&" + tr("Отчёт"), "log_del.png", tr("Скрыть панель отчета программы"), "logPanelAct");
    connect(logPanelAct, &QAction::triggered, panelMapper, QOverload<>::of(&QSignalMapper::map));
    panelMapper->setMapping(logPanelAct, 0);

    devPanelAct = makeAction("&" + tr("Контроллер"), "dev_del.png", tr("Скрыть панель контроллера"), "devPanelAct");
    connect(devPanelAct, &QAction::triggered, panelMapper, QOverload<>::of(&QSignalMapper::map));
    panelMapper->setMapping(devPanelAct, 1);

    connectAct = makeAction("&" + tr("Соединение с контроллером"), "connect.png",
                            tr("Установить тип соединения с контроллером"), "connectAct");
    connect(connectAct, &QAction::triggered, this, &TZ740::slConnectMode);

    readAct = makeAction("&" + tr("Прочитать"), "db_read.png", tr("Прочитать конфигурацию контроллера"), "readAct");
    readAct->setEnabled(false);
    connect(readAct, &QAction::triggered, winMapper, QOverload<>::of(&QSignalMapper::map));
    winMapper->setMapping(readAct, KindTaskRead);

    writeAct = makeAction("&" + tr("Записать"), "db_save.png", tr("Записать конфигурацию в контроллер"), "writeAct");
    writeAct->setEnabled(false);
    connect(writeAct, &QAction::triggered, winMapper, QOverload<>::of(&QSignalMapper::map));
    winMapper->setMapping(writeAct, KindTaskWrite);

    resetAct = makeAction("&" + tr("Сброс"), "reset_dev.png", tr("Перезагрузка контроллера"), "resetAct");
    resetAct->setEnabled(false);
    connect(resetAct, &QAction::triggered, winMapper, QOverload<>::of(&QSignalMapper::map));
    winMapper->setMapping(resetAct, KindReset);

    userAct = makeAction("&" + tr("Пользовательский"), QString(), tr("Установить пользовательский режим"), "userAct");
    userAct->setCheckable(true);
    userAct->setChecked(accessMode == ModeUser);
    connect(userAct, &QAction::triggered, this, &TZ740::slServiceUser);

    serviceAct = makeAction("&" + tr("Сервис"), "db_serv.png", tr("Установить сервисный режим"), "serviceAct");
    // Checked while the mode is not the user mode; slService keeps the mark right.
    serviceAct->setCheckable(true);
    serviceAct->setChecked(accessMode != ModeUser);
    connect(serviceAct, &QAction::triggered, this, &TZ740::slService);

    aboutAct = makeAction("&" + tr("О программе") + " " + "TZ740", "info.png",
                          tr("Информация о версии программы"), "aboutAct");
    connect(aboutAct, &QAction::triggered, winMapper, QOverload<>::of(&QSignalMapper::map));
    winMapper->setMapping(aboutAct, KindInfo);

    closeAct = makeAction(tr("Закрыть"), "win_closeAct.png", tr("Закрыть активное окно"), "closeAct");
    connect(closeAct, &QAction::triggered, mdiArea, &QMdiArea::closeActiveSubWindow);

    closeAllAct = makeAction(tr("Закрыть все"), "win_closeAll.png", tr("Закрыть все окна"), "closeAllAct");
    connect(closeAllAct, &QAction::triggered, this, &TZ740::slCloseAll);

    tileAct = makeAction(tr("Разместить все"), "win_tile.png", tr("Разместить все окна"), "tileAct");
    // What the area gives each window is the user's size.
    connect(tileAct, &QAction::triggered, mdiArea, [this] { WWinSub::arrangeWindows(mdiArea, true); });

    cascadeAct = makeAction(tr("Каскадом"), "win_cascade.png", tr("Расположить все окна каскадом"), "cascadeAct");
    connect(cascadeAct, &QAction::triggered, mdiArea, [this] { WWinSub::arrangeWindows(mdiArea, false); });
}

void TZ740::createMenus()
{
    fileMenu = menuBar()->addMenu("&" + tr("Файл"));
    fileMenu->addAction(newAct);
    fileMenu->addAction(openAct);
    fileMenu->addSeparator();
    fileMenu->addAction(saveAct);
    fileMenu->addAction(saveAsAct);
    recentSeparator = fileMenu->addSeparator();
    for (int i = 0; i < MaxRecentFiles; ++i)
        fileMenu->addAction(recentActs[i]);
    fileMenu->addSeparator();
    fileMenu->addAction(shutAct);
    fileMenu->addAction(exitAct);
    updateRecentActions();

    menuBar()->addSeparator();
    taskMenu = menuBar()->addMenu("&" + tr("Задачи"));
    taskMenu->addAction(connectAct);
    taskMenu->addSeparator();
    taskMenu->addAction(readAct);
    taskMenu->addAction(writeAct);
    taskMenu->addSeparator();
    taskMenu->addAction(resetAct);

    menuBar()->addSeparator();
    panelMenu = menuBar()->addMenu("&" + tr("Панели"));
    panelMenu->addAction(devPanelAct);
    panelMenu->addAction(logPanelAct);

    menuBar()->addSeparator();
    optionMenu = menuBar()->addMenu("&" + tr("Опции"));
    optionMenu->addAction(userAct);
    optionMenu->addAction(serviceAct);

    menuBar()->addSeparator();
    windowMenu = menuBar()->addMenu(tr("Окно"));
    windowMenu->addAction(cascadeAct);
    windowMenu->addAction(tileAct);
    windowMenu->addSeparator();
    windowMenu->addAction(closeAct);
    windowMenu->addAction(closeAllAct);

    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu("&" + tr("Справка"));
    helpMenu->addAction(aboutAct);
}

void TZ740::createToolBars()
{
    fileToolBar = addToolBar(tr("Файл"));
    fileToolBar->setObjectName(QStringLiteral("fileToolBar"));
    fileToolBar->addAction(newAct);
    fileToolBar->addAction(openAct);
    fileToolBar->addAction(saveAct);
    fileToolBar->addAction(saveAsAct);

    taskToolBar = addToolBar(tr("Задачи"));
    taskToolBar->setObjectName(QStringLiteral("taskToolBar"));
    taskToolBar->addAction(connectAct);
    taskToolBar->addSeparator();
    taskToolBar->addAction(readAct);
    taskToolBar->addAction(writeAct);
    taskToolBar->addSeparator();
    taskToolBar->addAction(resetAct);
}

void TZ740::createDocks()
{
    logDockWidget = new QDockWidget(" " + tr("Отчёт программы"), this);
    logDockWidget->setObjectName(QStringLiteral("logDock"));
    logEdit = new CLogEdit(logDockWidget);
    logEdit->setReadOnly(true);
    logDockWidget->setWidget(logEdit);
    logDockWidget->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, logDockWidget);

    devDock = new QDockWidget(" " + tr("Контроллер"), this);
    devDock->setObjectName(QStringLiteral("devDock"));
    devDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, devDock);

    visibilityMapper->setMapping(logDockWidget, 0);
    visibilityMapper->setMapping(devDock, 1);
    connect(logDockWidget, &QDockWidget::visibilityChanged, visibilityMapper, QOverload<>::of(&QSignalMapper::map));
    connect(devDock, &QDockWidget::visibilityChanged, visibilityMapper, QOverload<>::of(&QSignalMapper::map));

    devTree = new CDevTree(devDock);
    devTree->setHeaderHidden(true);
    devDock->setWidget(devTree);
    connect(devTree, &CDevTree::itemActivated, this, &TZ740::slOpenItem);

    resetTree(false);
}

void TZ740::slShowPanels(int which)
{
    QDockWidget *dock = which == 0 ? logDockWidget : which == 1 ? devDock : nullptr;
    if (!dock)
        return;
    dock->setVisible(!dock->isVisible());
}

void TZ740::slVisibilityPanels(int which)
{
    QDockWidget *dock;
    QAction *act;
    QString name, shown, hidden;
    if (which == 0) {
        dock = logDockWidget;
        act = logPanelAct;
        name = tr("отчета программы");
        shown = "log_del.png";
        hidden = "log_add.png";
    } else if (which == 1) {
        dock = devDock;
        act = devPanelAct;
        name = tr("контроллера");
        shown = "dev_del.png";
        hidden = "dev_add.png";
    } else {
        return;
    }
    if (!dock || !act)
        return;
    if (dock->isVisible()) {
        act->setIcon(QIcon(":/images/" + shown));
        act->setStatusTip(tr("Скрыть панель") + " " + name);
    } else {
        act->setIcon(QIcon(":/images/" + hidden));
        act->setStatusTip(tr("Показать панель") + " " + name);
    }
}

void TZ740::slConnectMode()
{
    if (!devLink)
        return;
    TLinkCfg cfg;
    devLink->getSettings(cfg);
    WLinkConnect dialog(this, &cfg);
    if (runModalDialog(this, &dialog) != QDialog::Accepted)
        return;
    // Reopening the link ends every request under way: a running write or
    // firmware upload is not ended without the user's consent.
    if (!confirmStopTasks())
        return;
    devLink->open(cfg);
    updateTasks();
}

void TZ740::closeEvent(QCloseEvent *event)
{
    // A dialog's event loop runs inside a window: the dialogs are ended and
    // the window closes once every loop has returned.
    if (postponeWhileModal("quit", [this]() { close(); })) {
        TModalScope::endDialogs(nullptr);
        event->ignore();
        return;
    }
    // Quitting would lose the changed configuration or leave the controller
    // half-written: ask first, unless the desktop session is ending (it does
    // not wait for an answer). The running tasks are asked about last: their
    // "Да" ends them, and nothing is ended before the quit is sure. A task
    // that succeeds while it is asked about leaves nothing to end: the quit
    // the user asked for goes on. One that fails meanwhile keeps the program
    // open with its window, so that what it left in the controller is read.
    if (!qApp->isSavingSession()) {
        bool endedMeanwhile = false;
        if (!confirmDropWork(tr("Выйти без сохранения ?"), true)
            || (!confirmStopTasks(&endedMeanwhile) && !endedMeanwhile)) {
            event->ignore();
            return;
        }
    }
    const QRect g = geometry();
    int geometryOut[4] = {g.x(), g.y(), g.width(), g.height()};
    shuttingDown = true;

    closeConfig();
    // Every child has unregistered in detach(); let the closed windows go
    // before the link object they may still point at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TLinkCfg linkCfg;
    std::memset(&linkCfg, 0, sizeof(linkCfg));
    if (devLink) {
        devLink->getSettings(linkCfg);
        disconnect(devLink, nullptr, this, nullptr);
        delete devLink;
        devLink = nullptr;
    } else {
        TLink::setDefaults(linkCfg);
    }
    if (!writeIni(linkCfg, geometryOut, reserved, sizeof(reserved))) {
        // The link settings and the geometry of this run are lost: say so.
        qWarning("%s", qPrintable(iniError));
        QMessageBox box(QMessageBox::Warning, windowTitle(), iniError, QMessageBox::Ok, this);
        runBox(&box, QList<QAbstractButton *>() << box.button(QMessageBox::Ok));
    }
    event->accept();
}

// "Окно ▸ Закрыть все" closes windows the user may not be looking at: the
// edits in them are asked about once, and a running write or upload with its
// "...Прервать ?", before anything is closed; "Нет" closes nothing. A task
// that ends while it is asked about goes as at the quit: after a success
// everything closes, after a failure everything stays.
void TZ740::slCloseAll()
{
    if (postponeWhileModal("closeAll", [this]() { slCloseAll(); }))
        return;
    bool endedMeanwhile = false;
    if (!confirmDropWork(tr("Закрыть все окна без сохранения ?"), false)
        || (!confirmStopTasks(&endedMeanwhile) && !endedMeanwhile))
        return;
    closeWindows(winMap.keys(), false);
}

// Message boxes and file dialogs.

int TZ740::runBox(QMessageBox *box, const QList<QAbstractButton *> &buttons)
{
    return buttons.indexOf(runModalBox(this, box));
}

int TZ740::ask(const QString &text, const QStringList &buttons, int escape,
              const std::function<void(QMessageBox *)> &prepare)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
    QList<QAbstractButton *> list;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = box.addButton(buttons.at(i), i == escape ? QMessageBox::RejectRole
                                                                  : QMessageBox::ActionRole);
        list.append(b);
    }
    if (!list.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(list.first()));
    if (escape >= 0 && escape < list.size())
        box.setEscapeButton(list.at(escape));
    if (prepare)
        prepare(&box);
    return runBox(&box, list);
}

void TZ740::warnFile(const QString &name, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), tr("Файл") + " " + name + " " + reason + ".",
                    QMessageBox::Ok, this);
    runBox(&box, QList<QAbstractButton *>() << box.button(QMessageBox::Ok));
}

void TZ740::warnSetting(const QString &operation, const QString &error)
{
    const QString text = operation + ": " + error;
    slLog(text);
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    runBox(&box, QList<QAbstractButton *>() << box.button(QMessageBox::Ok));
}

QString TZ740::fileDialog(bool save, const QString &caption, const QString &start, const QString &filter,
                         const TNameRule &rule)
{
    return askFileName(this, save ? TFileAsk::Save : TFileAsk::Open, caption, start,
                       filter.split(QStringLiteral(";;")), nullptr, rule);
}

// Log panel and link messages.

void TZ740::slLog(QString text)
{
    if (!logEdit)
        return;
    QTextCursor cursor = logEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    logEdit->setTextCursor(cursor);
    logEdit->insertPlainText(QTime::currentTime().toString(Qt::TextDate) + "-> " + text + "\r");
    cursor.movePosition(QTextCursor::Start);
    logEdit->setTextCursor(cursor);
}

void TZ740::slDevMessage()
{
    if (!devLink)
        return;
    QString text;
    while (devLink->readMessage(text))
        slLog(text);
}

void TZ740::slDevConnect()
{
    if (!devLink || !devLink->isConnected())
        return;
    // A drop and a return heard together are two notices of one new
    // connection: it is taken up once.
    const quint32 connection = devLink->connectionCount();
    if (connection == connectionSeen)
        return;
    connectionSeen = connection;
    // The task windows hear of the change after this window. A task still
    // waiting on a connection that has gone in the meantime ends first, with
    // its own lines: the task items below then find it ended, and the read
    // starts anew.
    const QList<WWinSub *> open = winMap.values();
    for (WWinSub *w : open)
        if (WDevTask *task = dynamic_cast<WDevTask *>(w))
            task->checkLink();
    updateTasks();
    if (accessMode == ModeUser)
        slWinOpen(KindTaskRead);
}
