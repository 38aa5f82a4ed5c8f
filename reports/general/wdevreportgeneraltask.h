#ifndef WDEVREPORTGENERALTASK_H
#define WDEVREPORTGENERALTASK_H

#include "reports/general/wdevreportgeneralpage.h"

#include <QList>

class QGridLayout;

// Tab "RTOS" (command 4): the controller's tasks with their stack load, one
// row per task; the full service mode adds the stack size and reserve in
// bytes. The table grows with the tasks reported and never shrinks.
class WDevReportGeneralTask : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralTask(QWidget *tabs, int mode);
    ~WDevReportGeneralTask() override;
    void setReport(QByteArray &payload) override;

    int rowCount() const { return rows.size(); }
    QString nameText(int row) const;
    QString sizesText(int row) const;
    int load(int row) const;

private:
    struct TTaskRow
    {
        QLabel *name;
        QLabel *sizes;
        QProgressBar *bar;
    };
    TTaskRow &rowFor(int index);

    QWidget *grid;
    QGridLayout *layout;
    QList<TTaskRow> rows;
};

#endif // WDEVREPORTGENERALTASK_H
