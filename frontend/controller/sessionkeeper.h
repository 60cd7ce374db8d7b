#pragma once

#include "cloud/cloudapi.h"
#include "host/result.h"
#include "host/session.h"

#include <QString>

#include <optional>

class SessionStorage;

// The one place the stored Session is built from the controller's state and saved, read back and
// deleted. The controller hands its state in explicitly at each save; the keeper holds none of it,
// so what is saved is always what the controller shows at that moment.
class SessionKeeper
{
public:
    // What a save is built from: the controller's values at the moment of the save.
    struct LinkState
    {
        QString obsPassword;
        QString pairingCode;
        QString channel;
        std::optional<LinkCredentials> credentials;
        QString platform;
    };
    // Linked keeps the link to restore at the next start; Unlinked keeps only OBS's password.
    enum class Shape { Linked, Unlinked };

    // storage must outlive the keeper.
    explicit SessionKeeper(SessionStorage &storage);

    static Session build(const LinkState &state, Shape shape);
    // A failure carries the storage's own text; the stored Session is then as it was.
    Result<void> save(const LinkState &state, Shape shape);
    // The stored Session when it holds a link to restore. One that cannot be read is left where
    // it is, as if there were none.
    std::optional<Session> restorable() const;
    // A failure keeps the stored Session; nothing the user could act on.
    void forget();

private:
    SessionStorage &m_storage;
};
