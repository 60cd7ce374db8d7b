/*
 * Builds the front end's parts in member order, each from those made before it, and starts them:
 * the controller runs its start-up restore, then the updater checks for an update.
 */
#include "controller/frontend.h"

#include "host/update/selfupdater.h"

namespace {

std::unique_ptr<UpdateService> makeUpdateService(const AppConfig &config, RestartEntry restart, Clock &clock)
{
    SelfUpdater::Options options;
    options.startTimer = Updater::timersOn(clock);
    options.restart = std::move(restart);
    return std::make_unique<SelfUpdater>(config, std::move(options));
}

} // namespace

FrontEnd::FrontEnd(const AppConfig &config, SessionStorage &sessions, SystemActions &system,
    const ObsSettingsSource *obsSettings, Shell *shell, Clock &clock, RestartEntry restart)
    : obs(std::make_unique<ObsClient>())
    , controller(std::make_unique<LinkController>(*obs, sessions, system, obsSettings, shell, config, clock))
    , updateService(makeUpdateService(config, std::move(restart), clock))
    , updater(std::make_unique<Updater>(*updateService, clock))
{
    obs->setClock(clock);
    // Update messages go into the controller's activity log.
    QObject::connect(updater.get(), &Updater::logged, controller.get(), &LinkController::addLogEntry);
}

void FrontEnd::start() const
{
    controller->start();
    // Passing false asks for the silent check that start() promises.
    updater->checkForUpdate(false);
}
