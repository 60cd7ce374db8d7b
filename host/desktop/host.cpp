#include "host/desktop/host.h"

#include "host/desktop/appicon.h"
#include "host/desktop/autostart.h"
#include "host/desktop/commandline.h"
#include "host/desktop/logfile.h"
#include "host/obssettings.h"
#include "host/logging.h"
#include "host/desktop/macmenu.h"
#include "host/desktop/notifier.h"
#include "host/desktop/processrestart.h"
#include "host/osactions.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "host/translations.h"
#include "host/desktop/singleinstance.h"
#include "host/desktop/traycontroller.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSGRendererInterface>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Why the program is about to end, said once in the log: whoever reads it later wants to tell a
// Quit from a crash or from the desktop ending the session. The first reason given holds; what
// follows from it (the event loop ending, windows closing) says nothing more.
bool s_endingSaid = false;

void sayWhyEnding(const QString &reason)
{
    if (std::exchange(s_endingSaid, true))
        return;
    qCInfo(lcHost).noquote() << "quitting:" << reason;
}

// A close request hides the window and is refused, so the one window
// lives as long as the program. The application's own Quit (the standard menu's Quit, logging out,
// the computer shutting down) first asks every window to close and gives up when one refuses, so
// while a Quit is being delivered the window closes for real. On a desktop without a tray a
// hidden window could never be found again, so there a close, or a hide asked for by the page,
// minimises instead.
class CloseHidesFilter : public QObject
{
public:
    using QObject::QObject;

    // Only the main window hides on close. The filter also sits on the application, where it
    // sees every window's close, popups included: a tray menu closing (Escape, a click elsewhere,
    // an item chosen) closes its window, and refusing that left the menu hidden behind Qt's back,
    // so that it never opened again.
    void setWindow(QWindow *window) { m_window = window; }

    void setMinimiseInstead(QWindow *window)
    {
        m_minimise = true;
        QObject::connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (!visible && !m_quitting)
                QTimer::singleShot(0, window, [window] { window->showMinimized(); });
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            // The application menu's Quit on macOS, or the desktop itself (logging out, shutting
            // down); said only when nothing of ours asked first.
            sayWhyEnding(QStringLiteral("the application was asked to quit (its menu's Quit, or the desktop)"));
            m_quitting = true;
            // Should the Quit be refused after all, the next close request hides again.
            QTimer::singleShot(0, this, [this] { m_quitting = false; });
            return false;
        }
        // The standard Quit shortcut (Control-Q; Command-Q on macOS, where the application menu
        // has it too), the way out that is always at hand when there is no tray. Looked at here
        // because a widget-less window gets no QShortcut under QApplication.
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
#ifdef Q_OS_MACOS
                sayWhyEnding(QStringLiteral("Command-Q pressed"));
#else
                sayWhyEnding(QStringLiteral("Control-Q pressed"));
#endif
                QCoreApplication::exit(0);
                return true;
            }
        }
        if (event->type() == QEvent::Close && !m_quitting && m_window && watched == m_window) {
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                event->ignore();
                if (m_minimise)
                    window->showMinimized();
                else
                    window->hide();
                return true;
            }
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
    bool m_quitting = false;
    bool m_minimise = false;
};

// Freed heap memory stays with the process until the allocator is asked to give it back.
void returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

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
    AppConfig config;
    PageFactory page;
    QUrl pageUrl;
    HostOptions options;
    bool trayAvailable = true;

    std::unique_ptr<SessionStore> store;
    std::unique_ptr<OsActions> os;
    std::unique_ptr<ObsSettingsFiles> obsSettings;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Notifier> notifier;
    // The front end's objects live here, not in an engine: they keep running while no window
    // exists. Goes after the view and before the services above.
    std::unique_ptr<QObject> pageOwner;
    std::function<void(QQmlApplicationEngine &)> attachView;
    std::function<void()> detachView;
    // The view: the engine and the window it loaded, both gone while the window is released.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Outlives the tray and the menu bar, whose items switch it.
    std::unique_ptr<Autostart> autostart;
    QPointer<QQuickWindow> window;
    QMetaObject::Connection whenHidden;
    // Runs from the moment the window was hidden into the tray until it is released.
    std::unique_ptr<QObject> releaseTimer;
    // Where the window was when it was released, for the next one.
    struct Placement
    {
        QPointer<QScreen> screen;
        QRect geometry;
        Qt::WindowStates states;
    };
    std::optional<Placement> placement;
    std::unique_ptr<TrayController> tray;
    CloseHidesFilter closeFilter;
    std::unique_ptr<MacMenuBar> menuBar;

    QQuickWindow *buildView();
    void windowHidden();
    void releaseView();
    void dropView();
};

QQuickWindow *Host::Private::buildView()
{
    if (window)
        return window;
    if (!engine)
        engine = std::make_unique<QQmlApplicationEngine>();
    if (attachView)
        attachView(*engine);
    // The page's window shows itself as soon as it is created, so its parameters go in as initial
    // properties: it is created hidden with its label, title, size (and, built again, its place),
    // and shown by the caller, not moved or resized after.
    const QSize size = placement ? placement->geometry.size() : config.windowSize;
    QVariantMap initial{
        {QStringLiteral("objectName"), config.windowLabel},
        {QStringLiteral("title"), config.windowTitle},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
        {QStringLiteral("minimumWidth"), config.windowMinimumSize.width()},
        {QStringLiteral("minimumHeight"), config.windowMinimumSize.height()},
        {QStringLiteral("visible"), false},
    };
    if (placement) {
        initial.insert(QStringLiteral("x"), placement->geometry.x());
        initial.insert(QStringLiteral("y"), placement->geometry.y());
    }
    engine->setInitialProperties(initial);
    engine->load(pageUrl);
    const auto roots = engine->rootObjects();
    QQuickWindow *built = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!built) {
        engine.reset();
        return nullptr;
    }
    window = built;
    built->setObjectName(config.windowLabel);
    built->setTitle(config.windowTitle);
    built->setMinimumSize(config.windowMinimumSize);
    if (placement) {
        if (placement->screen)
            built->setScreen(placement->screen);
        built->setGeometry(placement->geometry);
        built->setWindowStates(placement->states);
    } else {
        built->resize(config.windowSize);
    }
    closeFilter.setWindow(built);
    built->installEventFilter(&closeFilter);
    if (notifier)
        notifier->setWindow(built);

    QObject::connect(built, &QQuickWindow::sceneGraphInitialized, built, [built] {
        const auto api = built->rendererInterface()->graphicsApi();
        qCInfo(lcHost).noquote() << "drawing with"
                                 << (api == QSGRendererInterface::Software
                                            ? QStringLiteral("the software renderer")
                                            : QStringLiteral("the GPU renderer (%1)").arg(int(api)));
    });

    // Out of sight, the scene graph gives back what it holds at once; it is built again on the
    // next show. The whole view goes a little later.
    built->setPersistentGraphics(false);
    built->setPersistentSceneGraph(false);
    whenHidden = QObject::connect(built, &QWindow::visibleChanged, built, [this](bool visible) {
        if (visible)
            releaseTimer.reset();
        else
            windowHidden();
    });
    return built;
}

void Host::Private::windowHidden()
{
    if (!window)
        return;
    window->releaseResources();
    // Without a tray a window is never hidden for long (it is minimised instead), and one that
    // the user could not find again must not cost a rebuild either.
    if (!trayAvailable || releaseTimer)
        return;
    const auto expired = [this] {
        // The timer is still in its signal: it goes once that has returned.
        if (QObject *timer = releaseTimer.release())
            timer->deleteLater();
        releaseView();
    };
    if (options.startTimer) {
        releaseTimer = options.startTimer(options.releaseViewAfter, expired);
    } else {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), expired);
        timer->start(options.releaseViewAfter);
        releaseTimer = std::move(timer);
    }
}

void Host::Private::releaseView()
{
    if (!window || window->isVisible())
        return;
    placement = Placement{window->screen(), window->geometry(), window->windowStates() & ~Qt::WindowMinimized};
    dropView();
    if (detachView)
        detachView();
    qCInfo(lcHost) << "the window was released while it is in the tray";
    // What the view held is handed back to the system: now, and once what it deleted later has
    // gone too.
    returnFreeMemory();
    QTimer::singleShot(0, qApp, [] { returnFreeMemory(); });
}

void Host::Private::dropView()
{
    releaseTimer.reset();
    // A window turns invisible on its way out too.
    QObject::disconnect(whenHidden);
    closeFilter.setWindow(nullptr);
    if (notifier)
        notifier->setWindow(nullptr);
    // The engine deletes the window it created.
    engine.reset();
    window = nullptr;
}

Host::Host(AppConfig config, PageFactory page, QUrl pageUrl, HostOptions options)
    : d(std::make_unique<Private>())
{
    d->config = std::move(config);
    d->page = std::move(page);
    d->pageUrl = std::move(pageUrl);
    d->options = std::move(options);
}

Host::~Host()
{
    // The tray and the window go before the front end, and the front end before the services it
    // uses.
    if (d->notifier)
        d->notifier->setSink({});
    d->tray.reset();
    d->dropView();
    d->pageOwner.reset();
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
    s_endingSaid = false;
    const AppConfig &config = d->config;
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationDisplayName(config.displayName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(QStringLiteral("kestrap.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(defaultWindowIcon())));
    d->autostart = Autostart::createForPlatform(config.identifier, config.displayName);
    if (d->autostart) {
        const Result<bool> followed = d->autostart->followExecutable();
        if (!followed.ok)
            qCWarning(lcHost).noquote() << "cannot point starting at login at this copy:" << followed.error;
        else if (followed.value)
            qCInfo(lcHost).noquote() << "starting at login now starts" << QCoreApplication::applicationFilePath();
    }
    d->menuBar = MacMenuBar::createForPlatform(config, d->autostart.get());

    // The services the page is handed.
    d->shell = std::make_unique<Shell>(config);
    d->shell->setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    d->store = std::make_unique<SessionStore>(config.identifier, config.dataDirOverride);
    d->os = std::make_unique<OsActions>();
    d->obsSettings = std::make_unique<ObsSettingsFiles>();
    d->notifier = std::make_unique<Notifier>();
    d->pageOwner = std::make_unique<QObject>();
    qApp->installEventFilter(&d->closeFilter);
    d->shell->setWindowHider([d = d.get()] {
        if (d->window)
            d->window->hide();
    });

    d->trayAvailable = d->options.trayAvailable ? d->options.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    // Started for the tray, with a tray: no window and no QML engine until the user opens it.
    const bool buildNow = !d->options.startHidden || !d->trayAvailable;

    // The front end, and the main window loading the page.
    if (buildNow)
        d->engine = std::make_unique<QQmlApplicationEngine>();
    HostServices services{&d->config, d->store.get(), d->os.get(), d->obsSettings.get(), d->shell.get(),
        ProcessRestart(d->options.beforeRestart), d->engine.get(), d->notifier.get(), d->pageOwner.get(), {}, {}};
    if (d->page)
        d->page(services);
    d->attachView = std::move(services.attachView);
    d->detachView = std::move(services.detachView);
    QQuickWindow *window = buildNow ? d->buildView() : nullptr;
    if (buildNow && !window)
        throw std::runtime_error("the main window could not load the page");

    if (!d->trayAvailable) {
        d->closeFilter.setMinimiseInstead(window);
#ifdef Q_OS_MACOS
        const char *quitKeys = "Command-Q";
#else
        const char *quitKeys = "Control-Q";
#endif
        qCWarning(lcHost).noquote() << QStringLiteral(
            "No system tray is available on this desktop: closing the window minimises it "
            "instead of hiding it. %1 quits the program.")
                                           .arg(QLatin1String(quitKeys));
    }

    if (!d->options.startHidden) {
        window->show();
        window->requestActivate();
    } else if (!d->trayAvailable) {
        // Started for the tray, but there is none: keep it reachable on the task bar.
        window->showMinimized();
    }

    // The tray menu and icon.
    TrayWindow trayWindow{
        [d = d.get()]() -> QWindow * { return d->window; }, [d = d.get()]() -> QWindow * { return d->buildView(); }};
    d->tray = std::make_unique<TrayController>(
        std::move(trayWindow), QApplication::windowIcon(), config.displayName, d->autostart.get());
    QObject::connect(d->tray.get(), &TrayController::quitRequested, qApp, [](int code) {
        sayWhyEnding(QStringLiteral("Quit chosen in the tray menu"));
        QCoreApplication::exit(code);
    });
    // Asked by the session manager when the user logs out or the computer shuts down; the end
    // itself (a Quit or a signal) follows and is said on its own.
#if QT_CONFIG(sessionmanager)
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
        [](QSessionManager &) { qCInfo(lcHost) << "the desktop session is ending (logging out or shutting down)"; });
#endif
    QSystemTrayIcon *icon = d->tray->icon();
    d->notifier->setSink([icon](const QString &title, const QString &body) {
        icon->showMessage(title, body, QSystemTrayIcon::Information);
    });
    // A click on a notification opens the window it asks the user to look at.
    QObject::connect(icon, &QSystemTrayIcon::messageClicked, d->tray.get(), [this] { showWindow(); });
}

QQuickWindow *Host::showWindow()
{
    if (d->tray)
        d->tray->selectMenuItem(QStringLiteral("show"));
    return d->window;
}

void Host::activate(const QStringList &arguments)
{
    if (CommandLine::parse(arguments).hidden)
        return;
    showWindow();
}

bool Host::trayAvailable() const
{
    return d->trayAvailable;
}

Notifier *Host::notifier() const
{
    return d->notifier.get();
}

QQuickWindow *Host::mainWindow() const
{
    return d->window;
}
QQmlEngine *Host::viewEngine() const
{
    return d->engine.get();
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
Shell *Host::shell() const
{
    return d->shell.get();
}
const AppConfig &Host::config() const
{
    return d->config;
}

namespace {
struct BuildJob
{
    const ConfigBuilder *builder;
    AppConfig config;
    std::string error;
    bool failed = false;
};

void *buildConfig(void *arg)
{
    auto *job = static_cast<BuildJob *>(arg);
    try {
        job->config = (*job->builder)();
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

AppConfig buildConfigOnLargeStack(const ConfigBuilder &builder)
{
    BuildJob job{&builder, {}, {}, false};
    pthread_attr_t attr;
    pthread_t thread{};
    constexpr size_t kStackSize = size_t(8) * 1024 * 1024;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kStackSize) != 0
        || pthread_create(&thread, &attr, &buildConfig, &job) != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (job.failed) {
        const std::string line = "kestrap-link: could not build the configuration: " + oneLine(job.error);
        fatal(line.c_str());
    }
    return std::move(job.config);
}

void chooseSceneGraphBackend()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

namespace {

// Qt ends with an abort when the platform cannot be opened (no display), after several lines of
// its own. While the application object is being created, messages are held back; a fatal one
// turns into one line and exit status 1, and otherwise the held messages go out as usual.
struct DisplayGuard
{
    static inline QtMessageHandler previous = nullptr;
    static inline QList<std::tuple<QtMsgType, QString, QByteArray>> held;
    static inline QString reason;

    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtFatalMsg) {
            if (message.contains(QLatin1String("display"), Qt::CaseInsensitive) && reason.isEmpty())
                reason = message.simplified();
            held.append({type, message, QByteArray(context.category ? context.category : "default")});
            return;
        }
        QString line = QStringLiteral("kestrap-link: cannot start: no display could be opened");
        if (!reason.isEmpty())
            line += QStringLiteral(" (") + reason + QLatin1Char(')');
        line += QStringLiteral("; run it in a desktop session, or under xvfb-run");
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
        // The log file also learns why the program did not start.
        if (LogFile *log = LogFile::active())
            log->write(line);
        ::_exit(1);
    }

    DisplayGuard() { previous = qInstallMessageHandler(&handler); }
    ~DisplayGuard()
    {
        qInstallMessageHandler(previous);
        for (const auto &[type, message, category] : held) {
            QMessageLogContext context(nullptr, 0, nullptr, category.constData());
            if (previous)
                previous(type, context, message);
        }
        held.clear();
    }
};

#ifdef Q_OS_UNIX
// SIGTERM (a service manager, the session ending, `kill`), SIGINT (Control-C in a terminal) and
// SIGHUP (the terminal closed) end the program the way Quit does, with the reason in the log. The
// handler may do next to nothing, so it only writes the signal's number into a pipe; the event
// loop reads it and quits.
class QuitOnSignals
{
public:
    QuitOnSignals()
    {
        // pipe2() is Linux's own; macOS sets the flags one by one.
        if (::pipe(s_pipe) != 0) {
            qCWarning(lcHost) << "signals end the program without a word in the log: no pipe for them";
            return;
        }
        for (int fd : s_pipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [] {
            unsigned char number = 0;
            while (::read(s_pipe[0], &number, 1) == 1) {
                sayWhyEnding(QStringLiteral("received %1").arg(QLatin1String(signalName(number))));
                QCoreApplication::exit(0);
            }
        });
        struct sigaction action = {};
        action.sa_handler = &QuitOnSignals::handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : kSignals)
            ::sigaction(number, &action, nullptr);
    }
    ~QuitOnSignals()
    {
        // What arrives after the event loop has gone ends the program the default way.
        for (int number : kSignals)
            std::signal(number, SIG_DFL);
        m_notifier.reset();
        if (s_pipe[0] >= 0) {
            ::close(s_pipe[0]);
            ::close(s_pipe[1]);
            s_pipe[0] = s_pipe[1] = -1;
        }
    }
    QuitOnSignals(const QuitOnSignals &) = delete;
    QuitOnSignals &operator=(const QuitOnSignals &) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    static void handler(int number)
    {
        const int saved = errno;
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
        errno = saved;
    }

    static const char *signalName(int number)
    {
        switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        }
        return "a signal";
    }

    static inline int s_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
#endif

QString programName(char **argv)
{
    return argv && argv[0] ? QFileInfo(QFile::decodeName(argv[0])).fileName() : QStringLiteral("kestrap-link");
}

} // namespace

int runHost(int argc, char **argv, const ConfigBuilder &builder, const PageFactory &page, const QUrl &pageUrl,
    HostOptions options)
{
    // Standard output and error may be pipes whose reader goes away: the launcher of a process
    // that restarted into an update, or a terminal that was closed. A diagnostic line must not
    // end the program then.
    std::signal(SIGPIPE, SIG_IGN);

    AppConfig config = buildConfigOnLargeStack(builder);

    // The program's own options come first: --help and --version need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line = CommandLine::parse(arguments);
    // An answer on the terminal is given in the user's language too, before any display is
    // opened: a plain application object carries the translator, and the line is read again so
    // that its error speaks that language.
    std::unique_ptr<QCoreApplication> answering;
    if (line.action != CommandLine::Action::Run) {
        answering = std::make_unique<QCoreApplication>(argc, argv);
        installTranslations(systemUiLanguages());
        line = CommandLine::parse(arguments);
    }
    switch (line.action) {
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "%s\n", qPrintable(line.failureText(programName(argv))));
        return kUsageExitCode;
    case CommandLine::Action::ShowHelp:
        std::fputs(qPrintable(CommandLine::helpText(programName(argv), config.displayName)), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::printf("%s %s\n", qPrintable(config.displayName), qPrintable(config.version));
        return 0;
    case CommandLine::Action::Run:
        break;
    }
    options.startHidden = options.startHidden || line.hidden;

    // One copy per user: a later start hands its arguments to the running one and ends.
    SingleInstance instance(config.identifier, options.instanceFolder);
    switch (instance.claim(arguments)) {
    case SingleInstance::Role::Secondary:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "kestrap-link: cannot start: %s\n", qPrintable(instance.errorText()));
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }

    // Diagnostics go to the log file in the state folder from here on. Earlier versions kept it
    // in the data folder; it moves along first, so its history is not lost.
    QString dataDir = config.dataDirOverride;
    if (dataDir.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!base.isEmpty())
            dataDir = base + QLatin1Char('/') + config.identifier;
    }
    const QString logDir = LogFile::defaultFolder(config.identifier);
    const Result<int> logMoved = dataDir.isEmpty() ? Result<int>::success(0) : LogFile::moveFrom(dataDir, logDir);
    auto log = std::make_unique<LogFile>(logDir + QLatin1Char('/') + LogFile::fileName(), options.logMaxBytes);
    log->install();
    if (!logMoved.ok)
        qCWarning(lcHost).noquote() << "the earlier log file stays where it was:" << logMoved.error;
    else if (logMoved.value > 0)
        qCInfo(lcHost).noquote() << "log file moved here from" << dataDir;

    chooseSceneGraphBackend();
    std::unique_ptr<QApplication> app;
    {
        DisplayGuard guard;
        app = std::make_unique<QApplication>(argc, argv);
    }
    const QString language = installTranslations(systemUiLanguages());
    qCInfo(lcHost).noquote() << config.displayName << config.version << "started";
    qCInfo(lcHost).noquote() << "language:" << language;
#ifdef Q_OS_UNIX
    QuitOnSignals quitOnSignals;
#endif
    if (!instance.startListening())
        qCWarning(lcHost).noquote() << "later starts cannot reach this one:" << instance.errorText();

    options.beforeRestart = [&instance, before = options.beforeRestart] {
        if (before)
            before();
        instance.release();
    };
    int status = 0;
    {
        Host host(std::move(config), page, pageUrl, std::move(options));
        QObject::connect(&instance, &SingleInstance::activationRequested, qApp,
            [&host](const QStringList &arguments) { host.activate(arguments); });
        try {
            host.start();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "kestrap-link: start-up failed: %s\n", oneLine(e.what()).c_str());
            return 101;
        }
        status = QApplication::exec();
    }
    qCInfo(lcHost) << "ended with status" << status;
    return status;
}
