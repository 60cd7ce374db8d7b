#pragma once

#include "host/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

class SessionStore;
class OsActions;

// One answer of a host command: a JSON result, or a rejection carrying a plain text.
using CommandReply = Result<QJsonValue>;

// The front end's one road to the session file and the operating system: a command name plus a
// JSON object of arguments, answered exactly once. Unknown names and malformed arguments are
// rejected and touch nothing.
class CommandChannel : public QObject
{
    Q_OBJECT
public:
    CommandChannel(SessionStore *store, OsActions *os, QObject *parent = nullptr);

    CommandReply invoke(const QString &name, const QJsonObject &args = {});

    // The five names the host answers, in the order they are registered.
    static QStringList commandNames();

private:
    SessionStore *m_store;
    OsActions *m_os;
};
