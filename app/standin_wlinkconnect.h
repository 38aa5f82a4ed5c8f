#ifndef STANDIN_WLINKCONNECT_H
#define STANDIN_WLINKCONNECT_H

// Stand-in for the connection dialog while it is not part of the build: it
// offers nothing to change. Removed when the dialog lands.

#include <QDialog>

struct TLinkCfg;

class WLinkConnect : public QDialog
{
public:
    WLinkConnect(QWidget *parent, TLinkCfg *cfg) : QDialog(parent) { Q_UNUSED(cfg); }
};

#endif // STANDIN_WLINKCONNECT_H
