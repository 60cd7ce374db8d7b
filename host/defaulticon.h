#pragma once

#include <QImage>

// The 32 x 32 RGBA application icon built into the program (4096 bytes of pixels); the default
// window icon and the tray icon.
extern const unsigned char kDefaultIconRgba[32 * 32 * 4];
QImage defaultWindowIcon();
