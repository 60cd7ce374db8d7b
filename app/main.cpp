/*
 * Imports the statically linked QML plugin, then hands control to runHost with the app's config
 * builder, front-end loader and page URL.
 */
#include "host/config.h"
#include "host/desktop/host.h"
#include "view/page.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

int main(int argc, char **argv)
{
    return runHost(argc, argv, &buildAppConfig, &loadFrontEnd, pageUrl());
}
