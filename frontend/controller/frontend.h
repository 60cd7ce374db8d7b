#pragma once

#include "clock/clock.h"
#include "controller/linkcontroller.h"
#include "controller/updater.h"
#include "host/restart.h"
#include "obs/obsclient.h"

#include <memory>

class ObsSettingsSource;
class SessionStorage;
class Shell;
class SystemActions;
struct AppConfig;

// The front end as the page creates it: the one ObsClient, the one LinkController and the page's
// side of self-update. Each member uses only those declared before it, so the default order of
// destruction ends every user before what it uses.
struct FrontEnd
{
    // sessions, system, shell and clock must outlive the front end. Without a shell there is no
    // version to show and no browser to open; without `restart` (the host's, handed to the update
    // service as it is) no restart into an update.
    FrontEnd(const AppConfig &config, SessionStorage &sessions, SystemActions &system,
        const ObsSettingsSource *obsSettings, Shell *shell, Clock &clock = Clock::system(), RestartEntry restart = {});

    // Asks the shell for the version, starts the silent update check and runs the start-up
    // restore.
    void start() const;

    std::unique_ptr<ObsClient> obs;
    std::unique_ptr<LinkController> controller;
    // Self-update: the service and the page logic behind the banner.
    std::unique_ptr<UpdateService> updateService;
    std::unique_ptr<Updater> updater;
};
