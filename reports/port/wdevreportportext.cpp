#include "reports/port/wdevreportportext.h"

#include "link/tlinkmsg.h"
#include "reports/net/wdevreportnettcp.h"
#include "reports/usb/wdevreportportusb.h"

TReportView *newPortExtraPage(quint8 code, quint8 command, QWidget *tabs, int mode)
{
    // The radio's XNL and XCMP state and the USB host driver.
    if (code == LinkModPort || code == LinkModUsb)
        return newPortUsbPage(code, command, tabs, mode);
    // The TCP connection of the radio's own network (tab "TCP").
    if ((code == LinkModPort1Net || code == LinkModPort2Net) && command == 11)
        return new WDevReportNetTcp(tabs, mode, QString());
    return nullptr;
}
