#ifndef PATIENCE_H
#define PATIENCE_H

// How long a test waits for a state it expects: the link coming up, a reply
// from the emulator, a counter reaching a value, a window's next poll. The
// cap only matters when the state never comes (then the test fails after
// it); when the state arrives, the wait ends at once, so a generous cap costs
// nothing. It has to cover a machine running several times more busy jobs
// than it has cores, under the sanitizers, where a link's timer chain
// (reconnect after seconds, polls, keep-alives) can take many times longer
// than on an idle machine.
constexpr int StateWaitMs = 60000;

#endif // PATIENCE_H
