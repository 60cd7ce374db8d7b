/*
 * Runs tasks nobody awaits to their end through a wrapper coroutine that awaits each one and logs
 * any exception escaping it.
 */
#include "clock/lifetime.h"

#include "clock/logging.h"

#include <exception>

namespace {
QCoro::Task<> runDetached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCCritical(lcClock) << "A task that nobody awaited failed:" << e.what();
    } catch (...) {
        qCCritical(lcClock) << "A task that nobody awaited failed";
    }
}
} // namespace

void detach(QCoro::Task<> task)
{
    runDetached(std::move(task));
}
