#ifndef WLINKREPORTHNETCH_H
#define WLINKREPORTHNETCH_H

#include "reports/net/wlinkreportnetch.h"

// Window kind 32: the control TCP session and the stream RTP channel of the
// terminal's own network stack, asked of the local link every 100 ms. A
// remote link answers nothing, so the window stays empty there.
class WLinkReportHNetCh : public WLinkReportNetCh
{
    Q_OBJECT

public:
    WLinkReportHNetCh(QWidget *parent, int winId, TLinkPort *link, int mode);
};

#endif // WLINKREPORTHNETCH_H
