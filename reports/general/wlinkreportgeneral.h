#ifndef WLINKREPORTGENERAL_H
#define WLINKREPORTGENERAL_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 30 (Общая): receives the controller's records through the link.
class WLinkReportGeneral : public WWinSub, public WWinData
{
public:
    WLinkReportGeneral(QWidget *parent, int winId, TLink *link, int mode);
    ~WLinkReportGeneral() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WLINKREPORTGENERAL_H
