// The layout that holds the sections of a statistics page: a page keeps
// them in the widget of its scrolling view (WDevReportPage::sections); any
// other page in its own layout.
#ifndef PAGESECTIONS_H
#define PAGESECTIONS_H

#include "reports/common/wdevreportpage.h"

#include <QBoxLayout>
#include <QWidget>

inline QBoxLayout *pageSections(QWidget *page)
{
    if (WDevReportPage *p = qobject_cast<WDevReportPage *>(page))
        return p->sections();
    return page ? qobject_cast<QBoxLayout *>(page->layout()) : nullptr;
}

// The widget that holds the sections of `page`.
inline QWidget *pageContent(QWidget *page)
{
    QBoxLayout *box = pageSections(page);
    return box ? box->parentWidget() : page;
}

#endif // PAGESECTIONS_H
