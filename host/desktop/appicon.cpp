#include "host/desktop/appicon.h"

#include <QImageReader>

#include <mutex>

// The icon resources live in this static library; nothing references their initializer, so the
// linker would drop them unless it is called by name.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

QImage defaultWindowIcon()
{
    static std::once_flag once;
    std::call_once(once, initIconResources);
    // Read as the PNG it is: a reader left to guess asks every image-format plugin first (SVG, JPEG,
    // ...), loading each with its libraries for the life of the process, even a start for the tray.
    QImageReader reader(QStringLiteral(":/icons/32x32.png"), "png");
    reader.setAutoDetectImageFormat(false);
    QImage icon = reader.read().convertToFormat(QImage::Format_RGBA8888);
    // The artwork is part of the program; a build without it is broken, not a state to run in.
    Q_ASSERT(icon.size() == QSize(32, 32));
    return icon;
}
