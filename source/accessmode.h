#ifndef ACCESSMODE_H
#define ACCESSMODE_H

// Access modes, handed to the link object and to every window.
enum {
    ModeDefaults = 0,   // build defaults only: the window stores them and closes
    ModeUser = 1,       // the start value
    ModeFirmware = 2,   // adds the firmware upload
    ModeService = 58314 // full service mode
};

#endif // ACCESSMODE_H
