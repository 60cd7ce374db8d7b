#pragma once

#include <QUrl>

struct HostServices;

// Registers the embedded Geist faces (when the build found them); the system font serves otherwise.
void loadViewFonts();

// The page the shipped program loads into its window; loadFrontEnd starts reading it early.
QUrl pageUrl();

// The page factory of the shipped program: loads the embedded font, creates the front end (it
// lives as long as the engine that shows it), hands its controller to that engine's view and
// starts it.
void loadFrontEnd(HostServices &services);
