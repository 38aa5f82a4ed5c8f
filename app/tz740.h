#if !defined(Z740_SHELL)
#error "app/tz740.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef TZ740_H
#define TZ740_H

#include <QMainWindow>
#include <QList>
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

#include "app/tmodalscope.h"
#include "app/winkind.h"
#include "source/accessmode.h"

class CDevTree;
class CLogEdit;
class QAbstractButton;
class QAction;
class QCloseEvent;
class QDockWidget;
class QMdiArea;
class QMenu;
class QMessageBox;
class QSignalMapper;
class QToolBar;
class QTreeWidgetItem;
class TLink;
class TLinkPort;
class WWinSub;
struct TDevCfg;
struct TLinkCfg;

// The main window: document area, device tree, log panel, menus and tool
// bars; owns the link object, the configuration record and every child window.
class TZ740 : public QMainWindow
{
    Q_OBJECT

public:
    TZ740();
    ~TZ740() override;

    // Window id: kind in bits 0-15, index in bits 16-23, group in bits 24-31.
    static int makeId(int kind, int index = 0, int group = 0) { return winIdPack(kind, index, group); }

    // Configuration record and files.
    void defaultConfig(TDevCfg *record);
    void newConfig();
    bool openFile(const QString &path);
    bool saveFile(const QString &path);
    void closeConfig();
    void dropConfig();
    QString netName() const;
    void addRecentFile(const QString &path);
    void updateRecentActions();
    static QString strippedName(const QString &path);

    // Settings file. A failed read or write leaves its reason, naming the
    // file, in iniProblem().
    QString iniPath() const;
    const QString &iniProblem() const { return iniError; }
    bool readIni(TLinkCfg &link, int geometry[4], quint8 *reserved, int reservedSize);
    bool writeIni(const TLinkCfg &link, const int geometry[4], const quint8 *reserved, int reservedSize);

    // Device tree.
    void resetTree(bool show);
    void buildTree(bool show);
    void clearTree();
    void updateTasks();

    // Access mode.
    void setMode(int mode);
    int mode() const { return accessMode; }

    // State, for the windows and for checks.
    TLink *link() const { return devLink; }
    // What the windows opened from now on talk to the controller through:
    // the link object, or the port set in its place (tests).
    TLinkPort *linkPort() const;
    void setLinkPort(TLinkPort *port) { portInPlace = port; }
    TDevCfg *config() const { return devCfg; }
    const QString &currentFile() const { return curFile; }
    WWinSub *window(int winId) const { return winMap.value(winId, nullptr); }
    QList<int> openWindowIds() const { return winMap.keys(); }
    CDevTree *tree() const { return devTree; }
    CLogEdit *logPanel() const { return logEdit; }
    QDockWidget *controllerDock() const { return devDock; }
    QDockWidget *logDock() const { return logDockWidget; }
    QMdiArea *documentArea() const { return mdiArea; }
    QTreeWidgetItem *itemOf(int winId) const;
    QAction *action(const QString &name) const;

public slots:
    void slWinOpen(int winId);
    void slWinClose(int winId);
    void slDevPortMode(int winId);
    void slCreate();
    void slOpen();
    void slSave();
    void slSaveAs();
    void slOpenRecentFile();
    void slShut();
    void slCloseAll();
    void slConnectMode();
    void slServiceUser();
    void slService();
    void slShowPanels(int which);
    void slVisibilityPanels(int which);
    void slOpenItem(QTreeWidgetItem *item, int column);
    void slLog(QString text);
    void slDevConnect();
    void slDevMessage();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createDocks();
    void reportTermSettings();

    QAction *makeAction(const QString &text, const QString &icon, const QString &tip,
                        const char *name);
    int runBox(QMessageBox *box, const QList<QAbstractButton *> &buttons);
    // `prepare`, when given, gets the box before it runs (a box closed by
    // the program meanwhile answers -1).
    int ask(const QString &text, const QStringList &buttons, int escape,
            const std::function<void(QMessageBox *)> &prepare = nullptr);
    void warnFile(const QString &name, const QString &reason);
    void warnSetting(const QString &operation, const QString &error);
    // `rule` completes the name a save dialog is given (askFileName).
    QString fileDialog(bool save, const QString &caption, const QString &start, const QString &filter,
                       const TNameRule &rule = nullptr);

    QTreeWidgetItem *addTopGroup(const QString &text, const QString &icon);
    QTreeWidgetItem *addTopItem(const QString &text, const QString &icon, int kind, int index);
    QTreeWidgetItem *addGroup(QTreeWidgetItem *parent, const QString &text, const QString &icon);
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, const QString &icon,
                             int kind, int index, int group);
    QTreeWidgetItem *tasksItem() const;

    bool isRunningTask(int winId) const;
    bool hasRunningTask() const;
    // `endedWhileAsked`, when given, is set when the question closed
    // unanswered because the last task ended meanwhile, each with success
    // (false is returned).
    bool confirmStopTasks(bool *endedWhileAsked = nullptr);
    // The write or upload window `winId` has ended with success.
    bool taskSucceeded(int winId) const;
    void taskEnded(int winId);

    // Whether the configuration record has changed since it was created,
    // opened, read, saved or written: noteConfigChange compares it with the
    // copy taken then (or at the last note) and sets the flag on a
    // difference; markConfigClean takes a new copy and clears the flag.
    void noteConfigChange();
    void markConfigClean();
    QByteArray configBytes() const;
    // The titles of the open settings windows holding edits that
    // "Сохранить" has not stored.
    QStringList windowsWithEdits() const;
    bool askDropWork(const QString &text);
    bool confirmDropWork(const QString &question, bool dropsConfig, const QStringList &plainButtons = QStringList(),
                         int plainEscape = -1);
    bool keepsOnRebuild(int winId) const;
    void closeWindows(const QList<int> &ids, bool keepTasks);
    // The record of a read that succeeded, from its window's close path.
    void readEnded(const TDevCfg &record);
    void takeReadResult(const QByteArray &record);
    quint16 portModeWord(int index) const;

    // While a dialog's event loop runs (TModalScope), a step that would
    // replace or drop the configuration, switch the mode or quit is kept
    // here (true) and taken once the last loop has returned; the latest
    // request of each step stands. False: no loop runs, go ahead.
    bool postponeWhileModal(const char *step, std::function<void()> run);
    void runPostponed();

    QDockWidget *logDockWidget = nullptr;
    QDockWidget *devDock = nullptr;
    QMdiArea *mdiArea = nullptr;
    CLogEdit *logEdit = nullptr;
    CDevTree *devTree = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *taskMenu = nullptr;
    QMenu *panelMenu = nullptr;
    QMenu *optionMenu = nullptr;
    QMenu *windowMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *taskToolBar = nullptr;

    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *shutAct = nullptr;
    QAction *connectAct = nullptr;
    QAction *readAct = nullptr;
    QAction *writeAct = nullptr;
    QAction *resetAct = nullptr;
    QAction *userAct = nullptr;
    QAction *serviceAct = nullptr;
    QAction *closeAct = nullptr;
    QAction *closeAllAct = nullptr;
    QAction *tileAct = nullptr;
    QAction *cascadeAct = nullptr;
    QAction *logPanelAct = nullptr;
    QAction *devPanelAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *recentSeparator = nullptr;
    enum { MaxRecentFiles = 5 };
    QAction *recentActs[MaxRecentFiles] = {};

    QString curFile;
    QString iniError;
    QString appName;
    QString appDir;
    quint8 reserved[8] = {};
    int accessMode;
    bool shuttingDown = false;
    bool cfgChanged = false;
    QByteArray cfgShadow;  // the record as last noted
    QByteArray cfgWriting; // the record a running write task took
    TLink *devLink = nullptr;
    quint32 connectionSeen = 0; // the link's connection last taken up
    TLinkPort *portInPlace = nullptr;
    TDevCfg *devCfg = nullptr;
    QMap<QTreeWidgetItem *, int> itemMap;
    QMap<int, WWinSub *> winMap;
    QList<QPair<QByteArray, std::function<void()>>> postponed;
    // Windows closed while a loop ran inside them; deleted once it returned.
    QList<QPointer<QWidget>> closedInLoop;
    QSignalMapper *winMapper = nullptr;
    QSignalMapper *panelMapper = nullptr;
    QSignalMapper *visibilityMapper = nullptr;
};

#endif // TZ740_H
