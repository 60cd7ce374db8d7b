#pragma once

#include <QUrl>

struct HostServices;

// Registers the embedded Geist faces (when the build found them); the system font serves otherwise.
void loadViewFonts();
// Removes them again, and with them the font engines, glyphs and shaping tables Qt keeps for every
// face it has drawn: for a process whose window was released.
void unloadViewFonts();

// The page the shipped program loads into its window; loadFrontEnd starts reading it early.
QUrl pageUrl();

// The page factory of the shipped program: creates the front end (it lives with the host's owner
// for it, not with an engine: the window and its engine are released while hidden and built
// again), sets how each engine the host builds is handed its controller (and registers the
// embedded font with the first one), and starts it.
void loadFrontEnd(HostServices &services);
