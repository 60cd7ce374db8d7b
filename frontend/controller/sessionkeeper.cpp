/*
 * build turns a LinkState into a Session, save stores it, restorable reads one back and forget
 * clears it, all through SessionStorage.
 */
#include "controller/sessionkeeper.h"

#include "host/sessionstorage.h"

#include <tuple>

SessionKeeper::SessionKeeper(SessionStorage &storage)
    : m_storage(storage)
{
}

Session SessionKeeper::build(const LinkState &state, Shape shape)
{
    // Unlinked drops the code, channel, credentials and platform, keeping only OBS's password.
    if (shape == Shape::Unlinked)
        return Session::unlinked(state.obsPassword);
    Session session;
    session.obs_password = state.obsPassword;
    session.pairing_code = state.pairingCode;
    session.twitch_channel = state.channel;
    // Without credentials, server_id and link_token keep Session's defaults.
    if (state.credentials) {
        session.server_id = state.credentials->serverId;
        session.link_token = state.credentials->linkToken;
    }
    session.platform = state.platform;
    return session;
}

Result<void> SessionKeeper::save(const LinkState &state, Shape shape)
{
    return m_storage.save(build(state, shape));
}

std::optional<Session> SessionKeeper::restorable() const
{
    const Result<std::optional<Session>> loaded = m_storage.load();
    // A failed load, no stored Session, or one that holds no link all read as nothing to restore.
    if (!loaded.ok || !loaded.value || !loaded.value->holdsLink())
        return std::nullopt;
    return *loaded.value;
}

void SessionKeeper::forget()
{
    // A failure keeps the stored Session; the user has asked to end the link and it has ended here.
    std::ignore = m_storage.clear();
}
