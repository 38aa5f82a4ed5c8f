#if !defined(Z740_SHELL)
#error "app/wplaceholder.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef WPLACEHOLDER_H
#define WPLACEHOLDER_H

class WWinSub;

// The bottom strip of a window that shows nothing yet: a centred "Закрыть"
// button (connected to the window's slQuit) below a stretch.
void addCloseRow(WWinSub *w);

#endif // WPLACEHOLDER_H
