#pragma once

#include "controller/linkcontroller.h"
#include "controller/linktimings.h"
#include "controller/updater.h"

#include <memory>

class CommandChannel;
class ObsClient;
class Shell;
struct AppConfig;

// The front end as the page creates it: the one ObsClient and the one LinkController. The
// controller goes first on destruction, since it listens to the client.
struct FrontEnd
{
    FrontEnd(const AppConfig &config, CommandChannel *commands, Shell *shell, LinkTimings timings = {});
    ~FrontEnd();

    // Asks the shell for the version, starts the silent update check and runs the start-up
    // restore.
    void start();

    std::unique_ptr<ObsClient> obs;
    std::unique_ptr<LinkController> controller;
    // Self-update: the service and the page logic behind the banner.
    std::unique_ptr<UpdateService> updateService;
    std::unique_ptr<Updater> updater;
};
