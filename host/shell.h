#pragma once

#include "host/config.h"
#include "host/result.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>

#include <functional>

// The result of a shell operation: done (with an optional value), or refused/failed with a text.
using ShellReply = Result<QJsonValue>;

// The shell services the front end and the view may use. Every operation is checked against the
// page's permission grant; anything outside it is refused. The window operations act on the
// window labelled in the grant.
class Shell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
public:
    Shell(ConfigTables tables, QObject *parent = nullptr);

    // Generic entry: "service:operation" with JSON arguments. Refused unless granted, or when the
    // caller is not the granted window.
    ShellReply request(const QString &operation, const QJsonObject &args = {}, const QString &callerLabel = {});

    // Typed conveniences used by the front end; each goes through request().
    QString applicationVersion() const;
    QString displayName() const;
    Q_INVOKABLE bool openUrl(const QString &url); // false when refused or the opener failed
    Q_INVOKABLE void hideWindow();
    Q_INVOKABLE void showWindow();

    void setMainWindow(QWindow *window);
    QWindow *mainWindow() const { return m_window; }

    // Who opens URLs (the default browser); tests record instead.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // Process service: exit and restart.
    using ProcessHandler = std::function<void(int exitCode, bool restart)>;
    void setProcessHandler(ProcessHandler handler) { m_process = std::move(handler); }
    // Run just before the program starts its successor, by whoever starts it (the process service
    // or the update service): lets go of what the successor must find free, such as the lock
    // that keeps the program to one running copy.
    void setBeforeRestart(std::function<void()> hook) { m_beforeRestart = std::move(hook); }
    void beforeRestart() const
    {
        if (m_beforeRestart)
            m_beforeRestart();
    }

    // Services living elsewhere (the update service) answer their granted operations here; a
    // handler never widens the grant.
    using OperationHandler = std::function<ShellReply(const QJsonObject &args)>;
    void setOperationHandler(const QString &operation, OperationHandler handler);

    const ConfigTables &tables() const { return m_tables; }

signals:
    void operationRefused(const QString &operation, const QString &reason);

private:
    ShellReply refuse(const QString &operation, const QString &reason);
    ShellReply perform(const QString &operation, const QJsonObject &args);
    ShellReply openUrlOperation(const QJsonObject &args);

    ConfigTables m_tables;
    QHash<QString, OperationHandler> m_handlers;
    QPointer<QWindow> m_window;
    UrlOpener m_opener;
    ProcessHandler m_process;
    std::function<void()> m_beforeRestart;
};
