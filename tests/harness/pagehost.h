// The tab widget of a shown statistics window, hosting pages made on it
// for page tests: pages get the room they get in the program.
#ifndef PAGEHOST_H
#define PAGEHOST_H

#include "app/appsetup.h"
#include "reports/common/treportview.h"
#include "reports/general/wdevreportgeneral.h"
#include "tests/harness/pagesections.h"
#include "tests/harness/textfit.h"

#include <QByteArray>
#include <QTabWidget>
#include <QApplication>
#include <QTest>

#include <initializer_list>

// The application's own style, font and translations, as the texts are
// measured with them. Call once from initTestCase.
inline void setupPageTests()
{
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

class PageHost
{
public:
    explicit PageHost(int mode = 1) : window(nullptr, 19, nullptr, mode), tabs(*window.tabWidget())
    {
        window.show();
        QCoreApplication::processEvents();
    }
    // Makes the page (built with tabs()) a tab and shows it.
    template <class Page>
    Page *add(Page *page)
    {
        tabs.addTab(page, page->objectName());
        tabs.setCurrentWidget(page);
        window.followPage(page);
        QCoreApplication::processEvents();
        return page;
    }
    QWidget *host() { return &tabs; }
    // Texts the current page cannot show whole, once the window followed
    // what it shows now as it does after a record.
    QStringList cut()
    {
        window.followPage(tabs.currentWidget());
        QCoreApplication::processEvents();
        return textFitProblems(tabs.currentWidget());
    }

    WDevReportGeneral window;
    QTabWidget &tabs;
};

inline QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray b;
    for (quint32 v : values)
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

inline QByteArray u16s(std::initializer_list<quint16> values)
{
    QByteArray b;
    for (quint16 v : values)
        b.append(char(v & 0xFF)).append(char(v >> 8));
    return b;
}

#endif // PAGEHOST_H
