#include "controller/frontend.h"

#include "obs/obsclient.h"

FrontEnd::FrontEnd(const AppConfig &config, CommandChannel *commands, Shell *shell, LinkTimings timings)
    : obs(std::make_unique<ObsClient>())
    , controller(std::make_unique<LinkController>(obs.get(), commands, shell, config, std::move(timings)))
{
}

FrontEnd::~FrontEnd()
{
    controller.reset();
    obs.reset();
}

void FrontEnd::start()
{
    controller->start();
}
