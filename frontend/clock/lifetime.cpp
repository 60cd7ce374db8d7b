#include "clock/lifetime.h"

#include <exception>

Q_LOGGING_CATEGORY(lcTasks, "kestrap.tasks")

namespace {
QCoro::Task<> runDetached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCCritical(lcTasks) << "A task that nobody awaited failed:" << e.what();
    } catch (...) {
        qCCritical(lcTasks) << "A task that nobody awaited failed";
    }
}
} // namespace

void detach(QCoro::Task<> task)
{
    runDetached(std::move(task));
}
