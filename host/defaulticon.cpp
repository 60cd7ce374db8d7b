#include "defaulticon.h"

// Replaced by the generated pixels of icons/32x32.png.
const unsigned char kDefaultIconRgba[32 * 32 * 4] = {};

QImage defaultWindowIcon()
{
    return QImage(kDefaultIconRgba, 32, 32, 32 * 4, QImage::Format_RGBA8888).copy();
}
