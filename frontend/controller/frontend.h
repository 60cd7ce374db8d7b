#pragma once

#include "controller/linkcontroller.h"
#include "controller/linktimings.h"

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

    // Asks the shell for the version and runs the start-up restore.
    void start();

    std::unique_ptr<ObsClient> obs;
    std::unique_ptr<LinkController> controller;
};
