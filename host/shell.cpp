#include "host/shell.h"

#include "host/logging.h"

#include <QDesktopServices>
#include <QJsonArray>

Shell::Shell(ConfigTables tables, QObject *parent)
    : QObject(parent)
    , m_tables(std::move(tables))
    , m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

void Shell::setMainWindow(QWindow *window)
{
    m_window = window;
}

void Shell::setOperationHandler(const QString &operation, OperationHandler handler)
{
    if (handler)
        m_handlers.insert(operation, handler);
    else
        m_handlers.remove(operation);
}

ShellReply Shell::refuse(const QString &operation, const QString &reason)
{
    qCWarning(lcHost) << "refused" << operation << ":" << reason;
    emit operationRefused(operation, reason);
    return ShellReply::failure(reason);
}

ShellReply Shell::request(const QString &operation, const QJsonObject &args, const QString &callerLabel)
{
    const PermissionGrant &grant = m_tables.grant;
    if (!callerLabel.isEmpty() && callerLabel != grant.windowLabel)
        return refuse(
            operation, QStringLiteral("%1 is not allowed from the window \"%2\"").arg(operation, callerLabel));
    if (!grant.allows(operation))
        return refuse(operation, QStringLiteral("%1 is not allowed by the page's permissions").arg(operation));
    return perform(operation, args);
}

ShellReply Shell::perform(const QString &operation, const QJsonObject &args)
{
    auto done = [](const QJsonValue &value = QJsonValue::Null) { return ShellReply::success(value); };
    auto failed = [](const QString &text) { return ShellReply::failure(text); };

    if (const auto handler = m_handlers.constFind(operation); handler != m_handlers.constEnd())
        return (*handler)(args);

    const AppConfig &config = m_tables.config;
    if (operation == QLatin1String("app:version"))
        return done(config.version);
    if (operation == QLatin1String("app:name"))
        return done(config.productName);
    if (operation == QLatin1String("app:identifier"))
        return done(config.identifier);
    if (operation == QLatin1String("app:shell-version"))
        return done(QString::fromLatin1(qVersion()));
    if (operation == QLatin1String("opener:open-url"))
        return openUrlOperation(args);

    if (operation == QLatin1String("process:exit") || operation == QLatin1String("process:restart")) {
        if (!m_process)
            return failed(QStringLiteral("%1 is not available yet").arg(operation));
        const bool restart = operation == QLatin1String("process:restart");
        const int code = restart ? 0 : args.value(QStringLiteral("code")).toInt(0);
        m_process(code, restart);
        return done();
    }

    if (operation.startsWith(QLatin1String("window:"))) {
        QWindow *window = m_window;
        if (!window)
            return failed(QStringLiteral("the window \"%1\" does not exist").arg(m_tables.grant.windowLabel));
        if (operation == QLatin1String("window:hide")) {
            window->hide();
            return done();
        }
        if (operation == QLatin1String("window:show")) {
            // setVisible rather than show(): showing must not undo a maximized state.
            window->setVisible(true);
            window->raise();
            window->requestActivate();
            return done();
        }
        if (operation == QLatin1String("window:minimize")) {
            window->showMinimized();
            return done();
        }
        if (operation == QLatin1String("window:toggle-maximize")) {
            if (window->windowStates() & Qt::WindowMaximized)
                window->showNormal();
            else
                window->showMaximized();
            return done();
        }
        if (operation == QLatin1String("window:is-visible"))
            return done(window->isVisible());
        if (operation == QLatin1String("window:is-minimized"))
            return done(bool(window->windowStates() & Qt::WindowMinimized));
        if (operation == QLatin1String("window:is-maximized"))
            return done(bool(window->windowStates() & Qt::WindowMaximized));
        if (operation == QLatin1String("window:is-fullscreen"))
            return done(bool(window->windowStates() & Qt::WindowFullScreen));
        if (operation == QLatin1String("window:is-focused"))
            return done(window->isActive());
        if (operation == QLatin1String("window:title"))
            return done(window->title());
        if (operation == QLatin1String("window:scale-factor"))
            return done(window->devicePixelRatio());
        if (operation == QLatin1String("window:inner-size"))
            return done(
                QJsonObject{{QStringLiteral("width"), window->width()}, {QStringLiteral("height"), window->height()}});
    }

    // Granted, but nothing in this program provides it.
    return failed(QStringLiteral("%1 is not available in this program").arg(operation));
}

ShellReply Shell::openUrlOperation(const QJsonObject &args)
{
    static const QString operation = QStringLiteral("opener:open-url");
    const QJsonValue value = args.value(QStringLiteral("url"));
    if (!value.isString())
        return ShellReply::failure(QStringLiteral("%1 needs a \"url\" text").arg(operation));
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    // Both the text as given and the URL as parsed must match a granted pattern, so no
    // normalisation can turn a refused URL into an accepted one.
    const PermissionGrant &grant = m_tables.grant;
    if (!url.isValid() || !grant.allowsUrl(url) || !grant.allowsUrlText(text))
        return refuse(
            operation, QStringLiteral("the URL opener accepts only mailto, tel, http and https URLs: %1").arg(text));
    // "http://*" would match a bare "http://"; a browser has nothing to open there.
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        return refuse(operation, QStringLiteral("the URL opener needs a host in an http or https URL: %1").arg(text));
    if (!m_opener || !m_opener(url))
        return ShellReply::failure(QStringLiteral("the URL could not be opened: %1").arg(text));
    return ShellReply::success(QJsonValue::Null);
}

QString Shell::applicationVersion() const
{
    // request() may emit a refusal, which a const accessor cannot; the grant check is the same.
    ShellReply reply =
        const_cast<Shell *>(this)->request(QStringLiteral("app:version"), {}, m_tables.config.windowLabel);
    return reply.ok ? reply.value.toString() : QString();
}

QString Shell::displayName() const
{
    return m_tables.config.displayName;
}

bool Shell::openUrl(const QString &url)
{
    return request(QStringLiteral("opener:open-url"), {{QStringLiteral("url"), url}}, m_tables.config.windowLabel).ok;
}

void Shell::hideWindow()
{
    request(QStringLiteral("window:hide"), {}, m_tables.config.windowLabel);
}

void Shell::showWindow()
{
    request(QStringLiteral("window:show"), {}, m_tables.config.windowLabel);
}
