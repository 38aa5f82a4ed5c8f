#ifndef WDEVREPORTGENERAL_H
#define WDEVREPORTGENERAL_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 19 (Общая): receives the controller's records through the link.
class WDevReportGeneral : public WWinSub, public WWinData
{
public:
    WDevReportGeneral(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportGeneral() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTGENERAL_H
