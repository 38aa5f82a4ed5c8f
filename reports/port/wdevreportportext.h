#ifndef WDEVREPORTPORTEXT_H
#define WDEVREPORTPORTEXT_H

#include <QtGlobal>

class QWidget;
class TReportView;

// The port window's pages of records that other page families show: the
// radio's XNL and XCMP state (code 21, commands 2 and 3), the port's USB host
// driver (code 22, commands 1 OTG, 2 CDC, 3 RNDIS) and the TCP connection of
// the port's network (codes 19 and 20, command 11, tab "TCP"). Each page is
// made with `tabs` as its parent. Null for a record without a page here.
TReportView *newPortExtraPage(quint8 code, quint8 command, QWidget *tabs, int mode);

#endif // WDEVREPORTPORTEXT_H
