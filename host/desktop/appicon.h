#pragma once

#include <QImage>

// The 32 x 32 application icon as raw straight RGBA pixels (4096 bytes): the default window icon
// and the tray icon. Decoded from the icons/32x32.png the program carries, so the pixels are
// always those of the shipped artwork and no copy of them is kept in the sources.
QImage defaultWindowIcon();
