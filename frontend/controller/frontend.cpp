#include "controller/frontend.h"

#include "host/shell.h"
#include "host/update/selfupdater.h"

namespace {

std::unique_ptr<UpdateService> makeUpdateService(const AppConfig &config, Shell *shell, Clock &clock)
{
    SelfUpdater::Options options;
    options.startTimer = Updater::timersOn(clock);
    if (shell)
        options.restart = [shell](const QString &program, const QStringList &arguments) {
            return shell->restart(program, arguments);
        };
    return std::make_unique<SelfUpdater>(config, std::move(options));
}

} // namespace

FrontEnd::FrontEnd(const AppConfig &config, SessionStorage &sessions, SystemActions &system,
    const ObsSettingsSource *obsSettings, Shell *shell, Clock &clock)
    : obs(std::make_unique<ObsClient>())
    , controller(std::make_unique<LinkController>(*obs, sessions, system, obsSettings, shell, config, clock))
    , updateService(makeUpdateService(config, shell, clock))
    , updater(std::make_unique<Updater>(*updateService, clock))
{
    obs->setClock(clock);
    QObject::connect(updater.get(), &Updater::logged, controller.get(), &LinkController::addLogEntry);
}

void FrontEnd::start() const
{
    controller->start();
    updater->checkForUpdate(false);
}
