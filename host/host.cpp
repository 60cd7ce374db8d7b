#include "host/host.h"

#include "host/appicon.h"
#include "host/commandchannel.h"
#include "host/macmenu.h"
#include "host/osactions.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "host/traycontroller.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// The window-event rule: a close request hides the window and is refused, so the one window
// lives as long as the program. The application's own Quit (the standard menu's Quit, logging out,
// the computer shutting down) first asks every window to close and gives up when one refuses, so
// while a Quit is being delivered the window closes for real.
class CloseHidesFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            m_quitting = true;
            // Should the Quit be refused after all, the next close request hides again.
            QTimer::singleShot(0, this, [this] { m_quitting = false; });
            return false;
        }
        if (event->type() == QEvent::Close && !m_quitting) {
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                event->ignore();
                window->hide();
                return true;
            }
        }
        return false;
    }

private:
    bool m_quitting = false;
};

// Start-up failures are reported as exactly one line on standard error; a reason that carries
// its own line breaks (an exception text) is folded onto that line.
std::string oneLine(const std::string &text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? std::string("unknown error") : line;
}

[[noreturn]] void fatal(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::exit(101);
}

} // namespace

struct Host::Private
{
    ConfigTables tables;
    PageFactory page;
    QUrl pageUrl;

    std::unique_ptr<SessionStore> store;
    std::unique_ptr<OsActions> os;
    std::unique_ptr<CommandChannel> channel;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;
    std::unique_ptr<TrayController> tray;
    CloseHidesFilter closeFilter;
    std::unique_ptr<MacMenuBar> menuBar;
};

Host::Host(ConfigTables tables, PageFactory page, QUrl pageUrl)
    : d(std::make_unique<Private>())
{
    d->tables = std::move(tables);
    d->page = std::move(page);
    d->pageUrl = std::move(pageUrl);
}

Host::~Host()
{
    // The tray and the window go before the engine that owns the page's objects.
    d->tray.reset();
    d->engine.reset();
}

// The icon resources live in this static library; nothing references their initializer, so the
// linker would drop them unless it is called by name.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

void Host::start()
{
    initIconResources();
    const AppConfig &config = d->tables.config;
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationDisplayName(config.displayName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(QStringLiteral("kestrap.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(defaultWindowIcon())));
    d->menuBar = MacMenuBar::createForPlatform(config);

    // Services, then the five commands.
    d->shell = std::make_unique<Shell>(d->tables);
    d->store = std::make_unique<SessionStore>(config.identifier, config.dataDirOverride);
    d->os = std::make_unique<OsActions>();
    d->channel = std::make_unique<CommandChannel>(d->store.get(), d->os.get());

    // The main window, loading the page.
    d->engine = std::make_unique<QQmlApplicationEngine>();
    HostServices services{&d->tables, d->channel.get(), d->shell.get(), d->engine.get()};
    if (d->page)
        d->page(services);
    // The page's window shows itself as soon as it is created, so its parameters go in as initial
    // properties: the window is first shown with its label, title and size, not resized after.
    d->engine->setInitialProperties({
        {QStringLiteral("objectName"), config.windowLabel},
        {QStringLiteral("title"), config.windowTitle},
        {QStringLiteral("width"), config.windowSize.width()},
        {QStringLiteral("height"), config.windowSize.height()},
        {QStringLiteral("minimumWidth"), config.windowMinimumSize.width()},
        {QStringLiteral("minimumHeight"), config.windowMinimumSize.height()},
    });
    d->engine->load(d->pageUrl);
    const auto roots = d->engine->rootObjects();
    QQuickWindow *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        throw std::runtime_error("the main window could not load the page");
    d->window = window;
    window->setObjectName(config.windowLabel);
    window->setTitle(config.windowTitle);
    window->setMinimumSize(config.windowMinimumSize);
    window->resize(config.windowSize);
    window->installEventFilter(&d->closeFilter);
    qApp->installEventFilter(&d->closeFilter);
    d->shell->setMainWindow(window);
    window->show();
    window->requestActivate();

    // Set-up step: process service, tray menu and tray icon.
    d->shell->setProcessHandler([](int code, bool restart) {
        if (restart) {
            QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        }
        QCoreApplication::exit(code);
    });
    d->tray = std::make_unique<TrayController>(window, QApplication::windowIcon(), config.displayName);
    QObject::connect(
        d->tray.get(), &TrayController::quitRequested, qApp, [](int code) { QCoreApplication::exit(code); });
}

QQuickWindow *Host::mainWindow() const
{
    return d->window;
}
QSystemTrayIcon *Host::trayIcon() const
{
    return d->tray ? d->tray->icon() : nullptr;
}
QMenu *Host::trayMenu() const
{
    return d->tray ? d->tray->menu() : nullptr;
}
TrayController *Host::tray() const
{
    return d->tray.get();
}
CommandChannel *Host::channel() const
{
    return d->channel.get();
}
Shell *Host::shell() const
{
    return d->shell.get();
}
const ConfigTables &Host::tables() const
{
    return d->tables;
}

namespace {
struct BuildJob
{
    const ConfigBuilder *builder;
    ConfigTables tables;
    std::string error;
    bool failed = false;
};

void *buildTables(void *arg)
{
    auto *job = static_cast<BuildJob *>(arg);
    try {
        job->tables = (*job->builder)();
    } catch (const std::exception &e) {
        job->failed = true;
        job->error = e.what();
    } catch (...) {
        job->failed = true;
        job->error = "unknown error";
    }
    return nullptr;
}
} // namespace

ConfigTables buildTablesOnLargeStack(const ConfigBuilder &builder)
{
    BuildJob job{&builder, {}, {}, false};
    pthread_attr_t attr;
    pthread_t thread{};
    constexpr size_t kStackSize = size_t(8) * 1024 * 1024;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStackSize) != 0
        || pthread_create(&thread, &attr, &buildTables, &job) != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (job.failed) {
        const std::string line = "kestrap-link: could not build the configuration: " + oneLine(job.error);
        fatal(line.c_str());
    }
    return std::move(job.tables);
}

int runHost(int argc, char **argv, const ConfigBuilder &builder, const PageFactory &page, const QUrl &pageUrl)
{
    ConfigTables tables = buildTablesOnLargeStack(builder);
    QApplication app(argc, argv);
    Host host(std::move(tables), page, pageUrl);
    try {
        host.start();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kestrap-link: start-up failed: %s\n", oneLine(e.what()).c_str());
        return 101;
    }
    return QApplication::exec();
}
