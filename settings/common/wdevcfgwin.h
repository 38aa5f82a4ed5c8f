#ifndef WDEVCFGWIN_H
#define WDEVCFGWIN_H

#include "app/wwinsub.h"
#include "settings/common/inputsnapshot.h"

#include <QByteArray>
#include <QList>
#include <QTabWidget>

class QPushButton;

// Base of the windows that edit one section of the configuration record.
//
// Construction ends with finishConstruction(): access mode 0 builds the window
// only to store the defaults its widgets hold into the section, and closes;
// any other mode loads the section into the widgets. "Сохранить" stores the
// widgets into the section and closes the window; a refused value leaves the
// section as it was, warns and keeps the window open.
//
// The usual bodies are built here too: a column of sections or a tab widget
// of pages, over the line and the button row "Сброс", "Сохранить", "Закрыть".
class WDevCfgWin : public WWinSub
{
    Q_OBJECT

public:
    enum { WinWidth = 410, WinHeight = 385 };

    WDevCfgWin(QWidget *parent, int winId, int mode);

    // Takes what the window's inputs show as it has just been opened on its
    // section: what the user changes from here on is an edit. A value the
    // window shows in its own way (out of its range, a form of its own), and
    // a "Сохранить" it would refuse as it stands, are no edit of the user's.
    virtual void noteOpened();
    // Whether the user has changed an input since the window was opened and
    // not changed it back: a refused "Сохранить" stores nothing, and a
    // successful one closes the window. Asking stores nothing and touches no
    // widget.
    virtual bool holdsUnsavedEdits() const;

public slots:
    // Widgets to the section (saveRecord), then the window closes.
    virtual void slSave();
    // The widgets to their defaults; the section is not touched.
    virtual void slDefault() = 0;

protected:
    // Access mode 0: storeRecord() and close; any other mode: loadRecord().
    void finishConstruction();
    // Section to widgets, in every access mode but 0.
    virtual void loadRecord() = 0;
    // Widgets to section, as access mode 0 does with the defaults.
    virtual void storeRecord() = 0;
    // The store of "Сохранить", run only by slSave(); false warns and keeps
    // the window open. Unless a window says otherwise it is storeRecord() and
    // never refuses.
    virtual bool saveRecord();

    // The sections in a column above the button row; the buttons are
    // connected to slDefault, slSave and slQuit.
    void setFormBody(const QList<QWidget *> &sections);
    // A tab widget of `shape` above the button row, filling the window's
    // body; the buttons are connected as with setFormBody. The tab widget
    // starts empty.
    QTabWidget *setPagesBody(QTabWidget::TabShape shape);
    // Height the tab widget of setPagesBody needs at the least.
    int pagesHeight() const { return tabsHeight; }

    // What "Сохранить" would store of the section now, worked out on a copy:
    // the section and the widgets stay as they are. Empty when it would
    // refuse, and for a window whose inputs alone tell an edit (the default).
    virtual QByteArray storedBytes() const { return QByteArray(); }
    // Whether "Сохранить" would store otherwise than it would have as the
    // window was opened (noteOpened); true where either refuses.
    bool storesOtherwise() const;

    int accessMode;

private:
    QWidget *buttonRow(QWidget *parent);

    TInputSnapshot opened; // what the inputs showed as the window was opened
    QByteArray openedStore; // what "Сохранить" stored as opened; empty: refused, or not known

    int tabsHeight = 0;
};

#endif // WDEVCFGWIN_H
