#include "controller/frontend.h"

#include "obs/obsclient.h"

#include "clock/clock.h"
#include "host/update/selfupdater.h"

FrontEnd::FrontEnd(const AppConfig &config, CommandChannel *commands, Shell *shell, LinkTimings timings)
    : obs(std::make_unique<ObsClient>())
    , controller(std::make_unique<LinkController>(obs.get(), commands, shell, config, std::move(timings)))
    , updateService(std::make_unique<SelfUpdater>(config, shell))
    , updater(std::make_unique<Updater>(updateService.get(), controller->activityLog(), Clock::system()))
{
}

FrontEnd::~FrontEnd()
{
    updater.reset();
    updateService.reset();
    controller.reset();
    obs.reset();
}

void FrontEnd::start()
{
    controller->start();
    updater->checkForUpdate(false);
}
