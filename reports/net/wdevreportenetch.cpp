/*
 * Lists one LCP, three TCP and six RTP connections for WDevReportNetCh to poll; each reset command
 * is the poll command plus one.
 */
#include "reports/net/wdevreportenetch.h"

WDevReportENetCh::WDevReportENetCh(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevReportNetCh(parent, winId, link, mode, 17, Controller,
                      {{9, 0}, {11, 0}, {11, 1}, {11, 2}, {13, 0}, {13, 1}, {13, 2}, {13, 3}, {13, 4}, {13, 5}},
                      {{10, 0}, {12, 0}, {12, 1}, {12, 2}, {14, 0}, {14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}})
{
}
