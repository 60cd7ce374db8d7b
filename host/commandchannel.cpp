#include "host/commandchannel.h"

#include "host/osactions.h"
#include "host/sessionstore.h"

namespace {

CommandReply fromError(const QString &error)
{
    return error.isNull() ? CommandReply::resolved() : CommandReply::rejected(error);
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
    return {QStringLiteral("load_session"), QStringLiteral("save_session"), QStringLiteral("clear_session"),
        QStringLiteral("launch_obs"), QStringLiteral("shutdown_pc")};
}

// Arguments a command does not take are ignored, as the page sends none it does not need.
CommandReply CommandChannel::invoke(const QString &name, const QJsonObject &args)
{
    if (name == QLatin1String("load_session")) {
        const auto result = m_store->load();
        if (!result.ok())
            return CommandReply::rejected(result.error);
        const std::optional<Session> &session = *result.value;
        return CommandReply::resolved(session ? QJsonValue(session->toJson()) : QJsonValue(QJsonValue::Null));
    }
    if (name == QLatin1String("save_session")) {
        const QJsonValue value = args.value(QStringLiteral("session"));
        if (value.isUndefined())
            return CommandReply::rejected(QStringLiteral("save_session needs a \"session\" argument"));
        QString problem;
        const std::optional<Session> session = SessionStore::fromJsonValue(value, &problem);
        if (!session)
            return CommandReply::rejected(QStringLiteral("invalid \"session\" argument: %1").arg(problem));
        return fromError(m_store->save(*session));
    }
    if (name == QLatin1String("clear_session"))
        return fromError(m_store->clear());
    if (name == QLatin1String("launch_obs"))
        return fromError(m_os->launchObs());
    if (name == QLatin1String("shutdown_pc"))
        return fromError(m_os->shutdownPc());
    return CommandReply::rejected(QStringLiteral("unknown command \"%1\"").arg(name));
}
