#ifndef RESOURCES_H
#define RESOURCES_H

// Registers the compiled-in icon bundle (":/images/..."). The bundle lives in
// the static library z740base, so every program that shows icons calls this
// once at start, before the first window is built. Calling it again is harmless.
void initResources();

#endif // RESOURCES_H
