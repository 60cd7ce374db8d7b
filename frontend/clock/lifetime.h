#pragma once

// How waiting work outlives nothing it uses. An object whose coroutines wait holds a Lifetime,
// ends it first thing in its destructor, and each coroutine takes a watch before its first
// co_await and returns as soon as the watch reads false after any co_await:
//
//     QCoro::Task<> Foo::run()
//     {
//         const auto alive = m_lifetime.watch();
//         co_await m_api.get(...);
//         if (!alive)
//             co_return; // Foo is gone, and so may be every member
//         ...
//     }
//
// A QPointer to the object would not do: it is cleared only in ~QObject, after the members are
// gone, and destroying a member (a socket, a pending call) can resume a coroutine right then.
//
// A task nobody awaits is started with detach(), so an exception that escapes it by mistake is
// logged instead of vanishing with the task.

#include <QCoroTask>

#include <memory>

class Lifetime
{
public:
    class Watch
    {
    public:
        explicit operator bool() const { return *m_alive; }

    private:
        friend class Lifetime;
        explicit Watch(std::shared_ptr<const bool> alive)
            : m_alive(std::move(alive))
        {
        }
        std::shared_ptr<const bool> m_alive;
    };

    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    Watch watch() const { return Watch(m_alive); }
    // Every watch taken reads false from now on.
    void end() { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Runs a task that nobody awaits to its end. The front end's operations catch their own
// failures; one that escapes is a fault, and is logged rather than lost.
void detach(QCoro::Task<> task);

namespace detail {
template<typename T>
QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

// The same for a task whose result nobody reads.
template<typename T>
void detach(QCoro::Task<T> task)
{
    detach(detail::withoutResult(std::move(task)));
}
