#include "controller/frontend.h"

#include "host/update/selfupdater.h"

FrontEnd::FrontEnd(const AppConfig &config, CommandChannel *commands, Shell *shell, Clock &clock)
    : obs(std::make_unique<ObsClient>())
    , controller(std::make_unique<LinkController>(*obs, *commands, shell, config, clock))
    , updateService(std::make_unique<SelfUpdater>(config, shell))
    , updater(std::make_unique<Updater>(updateService.get(), controller->activityLog(), clock))
{
    obs->setClock(clock);
}

void FrontEnd::start() const
{
    controller->start();
    updater->checkForUpdate(false);
}
