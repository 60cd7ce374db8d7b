/*
 * Routes a named command to the session store or to the operating-system actions and wraps the
 * outcome as a CommandReply. invoke tests the name against five literals in turn: the session
 * commands go to SessionStore and the launch and shutdown commands to OsActions. Any other name is
 * refused with the name quoted. Failures keep their text through failedAs.
 */
#include "host/commandchannel.h"

#include "host/osactions.h"
#include "host/sessionstore.h"

namespace {

// A command that answers nothing answers null.
CommandReply answer(const Result<void> &result)
{
    return result.ok ? CommandReply::success(QJsonValue::Null) : result.failedAs<QJsonValue>();
}

} // namespace

CommandChannel::CommandChannel(SessionStore *store, OsActions *os, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_os(os)
{
}

QStringList CommandChannel::commandNames()
{
    // These must match the literals invoke tests, or a listed name is refused as unknown.
    return {QStringLiteral("load_session"), QStringLiteral("save_session"), QStringLiteral("clear_session"),
        QStringLiteral("launch_obs"), QStringLiteral("shutdown_pc")};
}

// Arguments a command does not take are ignored, as the page sends none it does not need.
CommandReply CommandChannel::invoke(const QString &name, const QJsonObject &args)
{
    if (name == QLatin1String("load_session")) {
        const auto loaded = m_store->load();
        if (!loaded.ok)
            return loaded.failedAs<QJsonValue>();
        // An empty loaded value (nothing stored) answers null, unlike a failed load, which is
        // refused above.
        return CommandReply::success(loaded.value ? QJsonValue(loaded.value->toJson()) : QJsonValue(QJsonValue::Null));
    }
    if (name == QLatin1String("save_session")) {
        const QJsonValue value = args.value(QStringLiteral("session"));
        // Only a missing key is refused here; an explicit null or wrongly typed value is left to
        // Session::fromJson.
        if (value.isUndefined())
            return CommandReply::failure(QStringLiteral("save_session needs a \"session\" argument"));
        const Result<Session> session = Session::fromJson(value);
        if (!session.ok)
            return CommandReply::failure(QStringLiteral("invalid \"session\" argument: %1").arg(session.error));
        return answer(m_store->save(session.value));
    }
    if (name == QLatin1String("clear_session"))
        return answer(m_store->clear());
    if (name == QLatin1String("launch_obs"))
        return answer(m_os->launchObs());
    if (name == QLatin1String("shutdown_pc"))
        return answer(m_os->shutdownPc());
    return CommandReply::failure(QStringLiteral("unknown command \"%1\"").arg(name));
}
