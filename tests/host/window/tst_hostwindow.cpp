// The host's main window, tray icon and menu with the real page loaded, offscreen.

#include "controller/linkcontroller.h"
#include "controller/updater.h"
#include "fakechatserver.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "host/config.h"
#include "host/desktop/appicon.h"
#include "host/desktop/autostart.h"
#include "host/desktop/host.h"
#include "host/desktop/notifier.h"
#include "host/sessionstore.h"
#include "host/shell.h"
#include "view/page.h"
#include "host/desktop/traycontroller.h"
#include "loglines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

const QUrl kPageUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/Main.qml"));

// Runs the application's event loop until `status` is returned by someone calling exit; a
// fallback exit with `fallback` after `ms` proves the loop was still running by then.
int runEventLoop(int ms, int fallback)
{
    QTimer fallbackTimer;
    fallbackTimer.setSingleShot(true);
    QObject::connect(&fallbackTimer, &QTimer::timeout, [fallback] { QCoreApplication::exit(fallback); });
    fallbackTimer.start(ms);
    return QApplication::exec();
}

// Items of the page by objectName, searched through the visual tree (items inside a Flickable
// are not QObject children of the window's content item).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Every Qt Quick window the program has now: the main window exists only while it is built.
int quickWindows()
{
    int count = 0;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        count += qobject_cast<QQuickWindow *>(window) != nullptr;
    return count;
}

QStringList itemTexts(QQuickItem *root, const QString &name)
{
    QStringList texts;
    const auto collect = [&](const auto &self, QQuickItem *item) -> void {
        if (item->objectName() == name && item->isVisible())
            texts << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            self(self, child);
    };
    if (root)
        collect(collect, root);
    return texts;
}

QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray readSourceFile(const QString &relative)
{
    QFile file(qEnvironmentVariable("KESTRAP_TEST_SOURCE_DIR") + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Records what a window looks like the moment it is first shown.
class FirstShowRecorder : public QObject
{
public:
    bool seen = false;
    QString title;
    QString name;
    QSize size;
    QSize minimumSize;

    void reset() { seen = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                seen = true;
                title = window->title();
                name = window->objectName();
                size = window->size();
                minimumSize = window->minimumSize();
            }
        }
        return false;
    }
};

} // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dataDir;
    // The released window's delay runs on it.
    std::unique_ptr<FakeClock> m_clock;
    // Peers for the tests that start linked.
    std::unique_ptr<FakeObsServer> m_obs;
    std::unique_ptr<FakeCloudServer> m_cloud;
    std::unique_ptr<FakeChatServer> m_chat;
    std::unique_ptr<Host> m_host;
    FirstShowRecorder m_firstShow;

    static constexpr std::chrono::milliseconds kReleaseAfter{5000};

    LinkController *controller() const
    {
        return window() ? window()->property("controller").value<LinkController *>() : nullptr;
    }
    QQuickItem *item(const QString &name) const { return findItem(window()->contentItem(), name); }

    // Closes the window into the tray and lets the release delay pass.
    void closeAndRelease()
    {
        QPointer<QQuickWindow> w = window();
        QPointer<QQmlEngine> engine = m_host->viewEngine();
        QVERIFY(w && engine);
        w->close();
        QVERIFY(!w->isVisible());
        m_clock->advance(kReleaseAfter - std::chrono::milliseconds(1));
        QVERIFY(w); // not before its time
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!w);
        QVERIFY(!engine);
        QVERIFY(!m_host->mainWindow());
        QVERIFY(!m_host->viewEngine());
        QCOMPARE(quickWindows(), 0);
    }

    QQuickWindow *window() const { return m_host->mainWindow(); }

    // Each test has its own XDG_CONFIG_HOME.
    static QString autostartEntry()
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/com.kestrap.link.desktop");
    }
    static QString entryProgram()
    {
        QFile file(autostartEntry());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Exec="))
                return DesktopAutostart::programOf(QString::fromUtf8(line.mid(5)));
        }
        return {};
    }

    void setStartVisible(bool visible)
    {
        if (visible)
            window()->show();
        else
            window()->hide();
        QCOMPARE(window()->isVisible(), visible);
    }

    // The page draws its buttons, fields, scroll bars and tooltip with Qt Quick's own items: Qt's
    // control templates and controls (libraries and some 80 types, kept for the life of the
    // program, also in the tray) are not loaded for the screen, nor by the tooltip of the
    // connected screen's auto-scroll toggle.
    void checkNoControlTemplates(const QString &screen)
    {
        if (screen == QLatin1String("screen-pairing")) {
            // The first screen, then on to pairing with a press of its button.
            QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("screen-obs")), 10000);
            QVERIFY(QTest::qWaitForWindowExposed(window()));
            checkMaps();
            if (QTest::currentTestFailed())
                return;
            QQuickItem *connect = item(QStringLiteral("btn-primary"));
            QVERIFY(connect);
            QMetaObject::invokeMethod(connect, "clicked");
        }
        QTRY_VERIFY_WITH_TIMEOUT(item(screen), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        if (screen == QLatin1String("screen-connected")) {
            QQuickItem *page = item(QStringLiteral("page"));
            QVERIFY(page);
            QQuickItem *toggle = item(QStringLiteral("autoscroll-toggle"));
            QVERIFY(toggle);
            QQuickItem *tip = findItem(toggle, QStringLiteral("hover-tip"));
            QVERIFY(tip);
            // The pointer rests on the toggle, at the foot of the page, until its tooltip shows.
            // The page may still grow (the relay card fills in): the pointer follows the toggle.
            const auto pointAtToggle = [&] {
                page->setProperty("contentY",
                    std::max(0.0, page->property("contentHeight").toReal() - page->property("height").toReal()));
                const QPoint centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
                if (!toggle->property("hovered").toBool()) {
                    // A first move into the window only tells it where the pointer is.
                    QTest::mouseMove(window(), centre - QPoint(1, 0));
                    QTest::mouseMove(window(), centre);
                }
                return tip->isVisible();
            };
            QTRY_VERIFY_WITH_TIMEOUT(pointAtToggle(), 10000);
            QCOMPARE(tip->property("text").toString(), QStringLiteral("Automatically scroll to the newest log entry"));
        }
        checkMaps();
    }
    static void checkMaps()
    {
#ifdef Q_OS_LINUX
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("libQt6QuickTemplates2"), "Qt's control templates are loaded");
        QVERIFY2(!mapped.contains("libQt6QuickControls2"), "Qt's controls are loaded");
#endif
    }

private slots:
    void init()
    {
        QVERIFY(m_dataDir.isValid());
        AppConfig config = buildAppConfig();
        // A test program asks no update service: nothing it does may leave this machine.
        config.updateEndpoint = QUrl();
        config.dataDirOverride = m_dataDir.path();
        // The offscreen platform has no tray; each test says which desktop it plays on.
        const QByteArray test = QTest::currentTestFunction();
        HostOptions options;
        const bool tray = !test.startsWith("noTray");
        options.trayAvailable = [tray] { return tray; };
        options.startHidden = test.contains("StartedHidden");
        m_clock = std::make_unique<FakeClock>();
        options.releaseViewAfter = kReleaseAfter;
        options.startTimer = Updater::timersOn(*m_clock);
        if (test.contains("Linked") || test.contains("Pairing")) {
            // Linked, with OBS, the cloud and the chat answering: the "connected" screen with its log.
            // Not linked yet, with OBS answering: the "pairing" screen.
            m_obs = std::make_unique<FakeObsServer>();
            if (test.contains("Linked"))
                m_obs->setPassword(QStringLiteral("obs-secret"));
            m_cloud = std::make_unique<FakeCloudServer>();
            m_chat = std::make_unique<FakeChatServer>();
            QVERIFY(m_obs->listen() && m_cloud->listen() && m_chat->listen());
            config.obsUrl = m_obs->url();
            config.cloudApiBaseUrl = m_cloud->baseUrl();
            config.chatEndpoint = m_chat->url();
        }
        if (test.contains("Linked")) {
            const Result<void> saved =
                SessionStore(config.identifier, config.dataDirOverride)
                    .save(Session{QStringLiteral("obs-secret"), QStringLiteral("123456"), QStringLiteral("somechannel"),
                        QStringLiteral("srv-1"), QStringLiteral("tok-1"), QStringLiteral("twitch")});
            QVERIFY(saved.ok);
        }
        QFile::remove(autostartEntry());
        if (test.contains("autostartEntryMoved")) {
            QDir().mkpath(QFileInfo(autostartEntry()).absolutePath());
            QFile entry(autostartEntry());
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=Kestrap Link\n"
                        "Exec=\"/home/me/Old Place/kestrap-link\" --hidden\n");
        }
        m_host = std::make_unique<Host>(std::move(config), &loadFrontEnd, kPageUrl, options);
        m_firstShow.reset();
        qApp->installEventFilter(&m_firstShow);
        try {
            m_host->start();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        qApp->removeEventFilter(&m_firstShow);
        QVERIFY(window() || (options.startHidden && tray));
    }

    void cleanup()
    {
        m_host.reset();
        m_obs.reset();
        m_cloud.reset();
        m_chat.reset();
        m_clock.reset();
        QFile::remove(m_dataDir.filePath(QStringLiteral("session.json")));
        QFile::remove(autostartEntry());
    }

    void windowHasItsParameters()
    {
        QQuickWindow *w = window();
        QCOMPARE(w->objectName(), QStringLiteral("main"));
        QCOMPARE(w->title(), QStringLiteral("Kestrap Link"));
        QCOMPARE(w->size(), QSize(460, 720));
        QCOMPARE(w->minimumSize(), QSize(420, 640));
        // Resizable and maximizable: no maximum and no fixed size.
        QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowStates(), Qt::WindowNoState);
        const Qt::WindowFlags flags = w->flags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
        QVERIFY(!(flags & Qt::FramelessWindowHint));
        QVERIFY(!(flags & Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!(flags & Qt::CustomizeWindowHint)); // the standard title bar with every button
        QTRY_COMPARE(QGuiApplication::focusWindow(), w);

        int named = 0;
        for (QWindow *top : QGuiApplication::topLevelWindows())
            named += top->objectName() == QLatin1String("main");
        QCOMPARE(named, 1);
    }

    // The window appears with its parameters already set, not at some default size that is
    // corrected a moment later.
    void windowIsFirstShownWithItsParameters()
    {
        QVERIFY(m_firstShow.seen);
        QCOMPARE(m_firstShow.name, QStringLiteral("main"));
        QCOMPARE(m_firstShow.title, QStringLiteral("Kestrap Link"));
        QCOMPARE(m_firstShow.size, QSize(460, 720));
        QCOMPARE(m_firstShow.minimumSize, QSize(420, 640));
    }

    void pageShowsTheFrameWithTheIcon()
    {
        QQuickItem *logo = findItem(window()->contentItem(), QStringLiteral("logo-icon"));
        QVERIFY(logo);
        QCOMPARE(logo->property("source").toUrl(), QUrl(QStringLiteral("image://icons/32x32.png")));
        // 1 is Image.Ready: the icon resource is really inside the program.
        QTRY_COMPARE(logo->property("status").toInt(), 1);
        QCOMPARE(logo->property("sourceSize").toSize(), QSize(64, 64));
#ifdef Q_OS_LINUX
        // Read as the PNG it is: no image-format plugin (SVG, JPEG, ...) was loaded for it, nor for
        // anything else the window shows, to stay mapped for the life of the program.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image-format plugin is loaded");
#endif
        QQuickItem *title = findItem(window()->contentItem(), QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Kestrap Link"));
    }

    // The page draws its buttons, fields, scroll bars and tooltip with Qt Quick's own items: Qt's
    // control templates (a library and some 80 types, kept for the life of the program, also in
    // the tray) are not loaded for the first screens nor for the connected one, its tooltip shown.
    void controlTemplatesNotLoadedOnPairing()
    {
        checkNoControlTemplates(QStringLiteral("screen-pairing"));
    }
    void controlTemplatesNotLoadedWhenLinked()
    {
        checkNoControlTemplates(QStringLiteral("screen-connected"));
    }

    void builtInIconIsTheGeneratedArtwork()
    {
        const QImage builtIn = defaultWindowIcon();
        QCOMPARE(builtIn.size(), QSize(32, 32));
        QCOMPARE(builtIn.format(), QImage::Format_RGBA8888);
        QCOMPARE(builtIn.sizeInBytes(), qsizetype(4096));
        // The built-in pixels are exactly those of the shipped 32 x 32 PNG, straight alpha.
        QImage png(QStringLiteral(":/icons/32x32.png"));
        QVERIFY(!png.isNull());
        QCOMPARE(png.convertToFormat(QImage::Format_RGBA8888), builtIn);
        // An opaque tile with green artwork, not an empty placeholder.
        QCOMPARE(builtIn.pixelColor(16, 3).alpha(), 255);
        QCOMPARE(builtIn.pixelColor(0, 0).alpha(), 0); // rounded corner
        bool green = false;
        for (int y = 0; y < 32 && !green; ++y)
            for (int x = 0; x < 32 && !green; ++x)
                green = builtIn.pixelColor(x, y) == QColor(0x5C, 0xB8, 0x8A);
        QVERIFY(green);

        // The application's default window icon and the tray icon both show it, in colour.
        const QImage windowIcon = QApplication::windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(premultiplied(windowIcon), premultiplied(builtIn));
        const QImage trayIcon = m_host->trayIcon()->icon().pixmap(32, 32).toImage();
        QCOMPARE(premultiplied(trayIcon), premultiplied(builtIn));
        QVERIFY(m_host->trayIcon()->toolTip().isEmpty());

        QCOMPARE(QImage(QStringLiteral(":/icons/128x128.png")).size(), QSize(128, 128));
        QCOMPARE(QImage(QStringLiteral(":/icons/128x128@2x.png")).size(), QSize(256, 256));
    }

    // The two icon containers are written by our own generator; check what a reader of each
    // format relies on: the header, every length, and PNG images of the promised sizes.
    void iconContainersAreWellFormed()
    {
        const QByteArray icns = readSourceFile(QStringLiteral("assets/icons/icon.icns"));
        QVERIFY(icns.size() > 8);
        QCOMPARE(icns.left(4), QByteArray("icns"));
        QCOMPARE(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));
        QStringList icnsEntries;
        for (qsizetype at = 8; at < icns.size();) {
            QVERIFY(at + 8 <= icns.size());
            const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
            QVERIFY(length > 8 && quint64(at) + length <= quint64(icns.size()));
            const QImage image = QImage::fromData(icns.mid(at + 8, length - 8), "PNG");
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), image.height());
            icnsEntries << QStringLiteral("%1:%2").arg(QString::fromLatin1(icns.mid(at, 4))).arg(image.width());
            at += length;
        }
        QCOMPARE(icnsEntries, QStringList({"ic07:128", "ic08:256", "ic09:512", "ic10:1024"}));

        const QByteArray ico = readSourceFile(QStringLiteral("assets/icons/icon.ico"));
        QVERIFY(ico.size() > 6);
        QCOMPARE(qFromLittleEndian<quint16>(ico.constData()), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(ico.constData() + 2), quint16(1));
        const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
        QList<int> icoSizes;
        for (int i = 0; i < count; ++i) {
            const char *entry = ico.constData() + 6 + 16 * i;
            const int width = uchar(entry[0]) == 0 ? 256 : uchar(entry[0]);
            const int height = uchar(entry[1]) == 0 ? 256 : uchar(entry[1]);
            QCOMPARE(qFromLittleEndian<quint16>(entry + 6), quint16(32));
            const quint32 size = qFromLittleEndian<quint32>(entry + 8);
            const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
            QVERIFY(quint64(offset) + size <= quint64(ico.size()));
            const QImage image = QImage::fromData(ico.mid(offset, size), "PNG");
            QCOMPARE(image.size(), QSize(width, height));
            QCOMPARE(width, height);
            icoSizes << width;
        }
        QCOMPARE(icoSizes, QList<int>({16, 32, 48, 256}));
    }

    void closeRequestHidesAndProgramLivesOn_data()
    {
        QTest::addColumn<bool>("viaCloseEvent");
        QTest::newRow("QWindow::close") << false;
        QTest::newRow("close event") << true;
    }

    void closeRequestHidesAndProgramLivesOn()
    {
        QFETCH(bool, viaCloseEvent);
        QPointer<QQuickWindow> w = window();
        QObject *rootBefore = w->contentItem()->childItems().value(0);
        w->resize(500, 700);

        bool refused = false;
        QTimer::singleShot(0, [&] {
            if (viaCloseEvent) {
                QCloseEvent event;
                QCoreApplication::sendEvent(w, &event);
                refused = !event.isAccepted();
            } else {
                refused = !w->close();
            }
        });
        // Still running after the close request: only our own exit ends the loop.
        QCOMPARE(runEventLoop(200, 42), 42);
        QVERIFY(refused);
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(m_host->mainWindow(), w.data());

        // The tray brings back the same window, page and size.
        m_host->trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(w->isVisible());
        QCOMPARE(w->contentItem()->childItems().value(0), rootBefore);
        QCOMPARE(w->size(), QSize(500, 700));
    }

    void trayClicks_data()
    {
        QTest::addColumn<bool>("startVisible");
        QTest::addColumn<QList<QSystemTrayIcon::ActivationReason>>("reasons");
        QTest::addColumn<QList<bool>>("visibleAfter");
        using R = QSystemTrayIcon::ActivationReason;
        using Rs = QList<R>;
        QTest::newRow("click hides a shown window") << true << Rs{R::Trigger} << QList<bool>{false};
        QTest::newRow("click shows a hidden window") << false << Rs{R::Trigger} << QList<bool>{true};
        QTest::newRow("two clicks hide then show") << true << Rs{R::Trigger, R::Trigger} << QList<bool>{false, true};
        QTest::newRow("two clicks show then hide") << false << Rs{R::Trigger, R::Trigger} << QList<bool>{true, false};
        for (bool visible : {true, false}) {
            const char *state = visible ? "shown" : "hidden";
            QTest::addRow("context button keeps it %s", state) << visible << Rs{R::Context} << QList<bool>{visible};
            QTest::addRow("double click keeps it %s", state) << visible << Rs{R::DoubleClick} << QList<bool>{visible};
            QTest::addRow("middle click keeps it %s", state) << visible << Rs{R::MiddleClick} << QList<bool>{visible};
            QTest::addRow("unknown event keeps it %s", state) << visible << Rs{R::Unknown} << QList<bool>{visible};
        }
    }

    void trayClicks()
    {
        QFETCH(bool, startVisible);
        QFETCH(QList<QSystemTrayIcon::ActivationReason>, reasons);
        QFETCH(QList<bool>, visibleAfter);
        setStartVisible(startVisible);
        for (int i = 0; i < reasons.size(); ++i) {
            // The icon's own signal, as the platform reports a click.
            emit m_host->trayIcon()->activated(reasons[i]);
            QCOMPARE(window()->isVisible(), visibleAfter[i]);
            if (visibleAfter[i] && !startVisible)
                QTRY_COMPARE(QGuiApplication::focusWindow(), window());
        }
    }

    // A minimized window is out of sight: both ways back to the window restore it.
    void minimizedWindowComesBack_data()
    {
        QTest::addColumn<bool>("viaTrayClick");
        QTest::newRow("tray click") << true;
        QTest::newRow("Open Dashboard") << false;
    }

    void minimizedWindowComesBack()
    {
        QFETCH(bool, viaTrayClick);
        window()->setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY(window()->windowStates() & Qt::WindowMinimized);
        if (viaTrayClick)
            emit m_host->trayIcon()->activated(QSystemTrayIcon::Trigger);
        else
            m_host->tray()->action(QStringLiteral("show"))->trigger();
        QVERIFY(window()->isVisible());
        QTRY_COMPARE(window()->windowStates(), Qt::WindowNoState);
        QTRY_COMPARE(QGuiApplication::focusWindow(), window());
    }

    void trayMenuHasThreePlainItems()
    {
        QMenu *menu = m_host->trayMenu();
        QVERIFY(menu);
#ifndef Q_OS_MACOS
        QCOMPARE(m_host->trayIcon()->contextMenu(), menu);
#endif
        QStringList texts;
        QStringList ids;
        for (QAction *action : menu->actions()) {
            QVERIFY(!action->isSeparator());
            QVERIFY(action->isEnabled());
            QVERIFY(action->isVisible());
            // Only the switch for starting at login carries a check mark.
            QCOMPARE(action->isCheckable(), action->objectName() == QLatin1String("autostart"));
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(action->shortcuts().isEmpty());
            QVERIFY(!action->menu());
            texts << action->text();
            ids << action->objectName();
        }
        QCOMPARE(texts, QStringList({"Open Dashboard", "Start at login", "Quit Kestrap Link"}));
        QCOMPARE(ids, QStringList({"show", "autostart", "quit"}));
    }

    // The tray menu opens every time, however it was closed before: the main window's
    // close-hides rule must not swallow the close of a popup menu, which left the menu hidden
    // behind Qt's back so that it never showed again.
    void trayMenuOpensEveryTime_data()
    {
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a click elsewhere") << "close";
        QTest::newRow("an item chosen") << "item";
    }
    void trayMenuOpensEveryTime()
    {
        QFETCH(QString, closedBy);
        QMenu *menu = m_host->trayMenu();
        QVERIFY(menu);
        for (int round = 0; round < 3; ++round) {
            QSignalSpy shown(menu, &QMenu::aboutToShow);
            menu->popup(QPoint(20, 20));
            QVERIFY2(menu->isVisible(), qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(shown.size(), 1);
            QTRY_COMPARE(QApplication::activePopupWidget(), menu);
            if (closedBy == QLatin1String("escape")) {
                QTest::keyClick(menu, Qt::Key_Escape);
            } else if (closedBy == QLatin1String("close")) {
                // What Qt does with an open popup when the pointer is pressed outside it.
                menu->close();
            } else {
                menu->setActiveAction(m_host->tray()->action(QStringLiteral("show")));
                QTest::keyClick(menu, Qt::Key_Return);
            }
            QTRY_VERIFY(!menu->isVisible());
            QVERIFY(!QApplication::activePopupWidget());
        }
        // The main window still hides on its own close.
        QVERIFY(window()->isVisible());
        window()->close();
        QTRY_VERIFY(!window()->isVisible());
        QCOMPARE(m_host->mainWindow(), window());
    }

#ifndef Q_OS_MACOS
    // The tray's switch writes the desktop's autostart entry for the program that runs, and its
    // mark shows the entry on disk.
    void startAtLoginFromTheTray()
    {
        QAction *item = m_host->tray()->action(QStringLiteral("autostart"));
        QVERIFY(item);
        QVERIFY(!item->isChecked());
        LogLines diagnostics("kestrap.host");
        if (DesktopAutostart::unsafeToStart(QCoreApplication::applicationFilePath())) {
            // A build under a folder others can write (a clone in /tmp): no entry may start it.
            item->trigger();
            QVERIFY(!item->isChecked());
            QVERIFY(!QFileInfo::exists(autostartEntry()));
            return;
        }
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(entryProgram(), QCoreApplication::applicationFilePath());

        QVERIFY(QFile::remove(autostartEntry()));
        emit m_host->trayMenu()->aboutToShow();
        QVERIFY(!item->isChecked());
        item->trigger();
        item->trigger();
        QVERIFY(!QFileInfo::exists(autostartEntry()));
        QVERIFY(!item->isChecked());
        // Each switch that took effect is in the log file.
        QCOMPARE(diagnostics.lines,
            (QStringList{"start at login turned on", "start at login turned on", "start at login turned off"}));
    }

    // At start-up an entry written by a copy that has moved since is pointed at this one.
    void autostartEntryMovedFollowsThisCopy()
    {
        if (DesktopAutostart::unsafeToStart(QCoreApplication::applicationFilePath())) {
            // A build under a folder others can write (a clone in /tmp): the entry is left alone.
            QVERIFY(entryProgram() != QCoreApplication::applicationFilePath());
            return;
        }
        QCOMPARE(entryProgram(), QCoreApplication::applicationFilePath());
        QVERIFY(m_host->tray()->action(QStringLiteral("autostart"))->isChecked());
    }
#endif

    // The application menu's Quit (and logging out or shutting down) asks every window to close
    // first; the window must not refuse it the way it refuses the title bar's close button.
    void standardQuitEndsTheProgram_data()
    {
        QTest::addColumn<bool>("startVisible");
        QTest::newRow("while shown") << true;
        QTest::newRow("while hidden") << false;
    }

    void standardQuitEndsTheProgram()
    {
        QFETCH(bool, startVisible);
        setStartVisible(startVisible);
        LogLines diagnostics("kestrap.host");
        QTimer::singleShot(0, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
        QCOMPARE(runEventLoop(500, 42), 0);
        QCOMPARE(diagnostics.lines.filter(QStringLiteral("quitting:")),
            QStringList{"quitting: the application was asked to quit (its menu's Quit, or the desktop)"});
    }

    void controlQQuits()
    {
        QPointer<QQuickWindow> w = window();
        QTRY_COMPARE(QGuiApplication::focusWindow(), w.data());
        LogLines diagnostics("kestrap.host");
        QTimer::singleShot(0, [w] { QTest::keyClick(w.data(), Qt::Key_Q, Qt::ControlModifier); });
        QCOMPARE(runEventLoop(2000, 42), 0);
        QCOMPARE(diagnostics.lines.filter(QStringLiteral("quitting:")), QStringList{"quitting: Control-Q pressed"});
    }

    void noTrayCloseMinimises_data()
    {
        QTest::addColumn<bool>("viaPage");
        QTest::newRow("title bar close") << false;
        QTest::newRow("page asks to hide") << true;
    }

    // Without a tray a hidden window could not be found again: it goes to the task bar instead,
    // and the tray's own ways back still work.
    void noTrayCloseMinimises()
    {
        QFETCH(bool, viaPage);
        QVERIFY(!m_host->trayAvailable());
        QPointer<QQuickWindow> w = window();
        QTimer::singleShot(0, [&] {
            if (viaPage)
                m_host->shell()->hideWindow();
            else
                w->close();
        });
        QCOMPARE(runEventLoop(300, 42), 42);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->windowStates() & Qt::WindowMinimized);
        // Only minimised: it stays built however long it waits.
        m_clock->advance(10 * kReleaseAfter);
        QCOMPARE(m_host->mainWindow(), w.data());
        QVERIFY(w->isVisible());

        // Starting the program again brings it back.
        m_host->activate({});
        QVERIFY(w->isVisible());
        QVERIFY(!(w->windowStates() & Qt::WindowMinimized));
    }

    void noTrayStartedHiddenIsMinimised()
    {
        QVERIFY(window()->isVisible());
        QVERIFY(window()->windowStates() & Qt::WindowMinimized);
    }

    // Started for the tray (as at login): no window and no QML engine until the user opens it;
    // the tray menu is there all the while.
    void trayStartedHiddenBuildsNoViewUntilShown()
    {
        QCOMPARE(runEventLoop(100, 42), 42);
        QVERIFY(!m_host->mainWindow());
        QVERIFY(!m_host->viewEngine());
        QCOMPARE(quickWindows(), 0);
        QVERIFY(m_host->trayMenu());
        QVERIFY(m_host->tray()->action(QStringLiteral("show")));
        // A later start for the tray (autostart again) builds nothing; a plain one shows it.
        m_host->activate({QStringLiteral("--hidden")});
        QVERIFY(!m_host->mainWindow());
        m_host->activate({});
        QPointer<QQuickWindow> w = window();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->size(), QSize(460, 720));
        QCOMPARE(w->title(), QStringLiteral("Kestrap Link"));
        QCOMPARE(quickWindows(), 1);
        QTRY_COMPARE(QGuiApplication::focusWindow(), w.data());
        // The page is the front end's: its first screen, not the one of a page left without one.
        QTRY_VERIFY(item(QStringLiteral("screen-obs")));
    }

    void notificationsOnlyWhileOutOfSight_data()
    {
        QTest::addColumn<int>("windowState"); // 0 shown, 1 hidden, 2 minimised, 3 released
        QTest::addColumn<bool>("linkEnded");
        QTest::addColumn<bool>("notified");
        QTest::newRow("crash alert, shown") << 0 << false << false;
        QTest::newRow("crash alert, hidden") << 1 << false << true;
        QTest::newRow("crash alert, minimised") << 2 << false << true;
        QTest::newRow("link ended, shown") << 0 << true << false;
        QTest::newRow("link ended, hidden") << 1 << true << true;
        QTest::newRow("crash alert, released") << 3 << false << true;
    }

    void notificationsOnlyWhileOutOfSight()
    {
        QFETCH(int, windowState);
        QFETCH(bool, linkEnded);
        QFETCH(bool, notified);
        Notifier *notifier = m_host->notifier();
        QVERIFY(notifier);
        QStringList delivered;
        notifier->setSink([&](const QString &title, const QString &body) { delivered << title << body; });
        if (windowState == 1)
            window()->hide();
        else if (windowState == 2)
            window()->showMinimized();
        else if (windowState == 3)
            closeAndRelease();
        if (linkEnded)
            notifier->linkEnded();
        else
            notifier->crashAlertSent();
        if (!notified) {
            QVERIFY(delivered.isEmpty());
            return;
        }
        const QStringList expected = linkEnded ? QStringList{Notifier::linkEndedTitle(), Notifier::linkEndedBody()}
                                               : QStringList{Notifier::crashAlertTitle(), Notifier::crashAlertBody()};
        QCOMPARE(delivered, expected);
    }

    void menuSelection_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("startVisible");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<int>("status"); // 42: the program kept running
        QTest::addColumn<bool>("released"); // hidden long enough for the window to be released
        QTest::newRow("show a hidden window") << "show" << false << true << 42 << false;
        QTest::newRow("show a released window") << "show" << false << true << 42 << true;
        QTest::newRow("show keeps a shown window") << "show" << true << true << 42 << false;
        QTest::newRow("quit while shown") << "quit" << true << true << 0 << false;
        QTest::newRow("quit while hidden") << "quit" << false << false << 0 << false;
        QTest::newRow("quit while released") << "quit" << false << false << 0 << true;
        QTest::newRow("other id while shown") << "hide" << true << true << 42 << false;
        QTest::newRow("other id while hidden") << "" << false << false << 42 << false;
        QTest::newRow("other id while released") << "" << false << false << 42 << true;
    }

    void menuSelection()
    {
        QFETCH(QString, id);
        QFETCH(bool, startVisible);
        QFETCH(bool, visibleAfter);
        QFETCH(int, status);
        QFETCH(bool, released);
        if (released)
            closeAndRelease();
        else
            setStartVisible(startVisible);
        LogLines diagnostics("kestrap.host");
        QTimer::singleShot(0, [&] {
            if (QAction *action = m_host->tray()->action(id))
                action->trigger(); // the path of a real menu selection
            else
                m_host->tray()->selectMenuItem(id);
        });
        QCOMPARE(runEventLoop(300, 42), status);
        // Why the program ended is in the log file, once.
        QCOMPARE(diagnostics.lines.filter(QStringLiteral("quitting:")),
            status == 0 ? QStringList{"quitting: Quit chosen in the tray menu"} : QStringList());
        QCOMPARE(window() && window()->isVisible(), visibleAfter);
        if (id == QLatin1String("show"))
            QTRY_COMPARE(QGuiApplication::focusWindow(), window());
    }

    // Closed into the tray, the window and its QML engine go after a few seconds; whichever way
    // the user opens it again, a new one stands where the old one was, with what the user had
    // typed and opened still there.
    void releasedWindowComesBackAsLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tray click") << "tray click";
        QTest::newRow("Open Dashboard") << "Open Dashboard";
        QTest::newRow("a later start") << "later start";
        QTest::newRow("a notification clicked") << "notification";
    }

    void releasedWindowComesBackAsLeft()
    {
        QFETCH(QString, how);
        QQuickWindow *first = window();
        QTRY_VERIFY(item(QStringLiteral("screen-obs")));
        // On the second screen, away from where a new window would go.
        QScreen *screen = QGuiApplication::screens().value(1);
        QVERIFY(screen);
        const QRect placed(screen->geometry().topLeft() + QPoint(60, 50), QSize(520, 760));
        first->setGeometry(placed);
        QTRY_COMPARE(first->geometry(), placed);
        QCOMPARE(first->screen(), screen);
        QTRY_COMPARE(QGuiApplication::focusWindow(), first);

        // The setup steps opened, and a password half typed.
        QQuickItem *toggle = item(QStringLiteral("guide-toggle"));
        QVERIFY(toggle);
        const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
        QTest::mouseClick(first, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(item(QStringLiteral("guide-content"))->isVisible());
        QQuickItem *field = item(QStringLiteral("obs-password"));
        QVERIFY(field);
        field->forceActiveFocus();
        for (char key : QByteArray("half-typ"))
            QTest::keyClick(first, key);
        QCOMPARE(field->property("text").toString(), QStringLiteral("half-typ"));

        closeAndRelease();
        if (QTest::currentTestFailed())
            return;

        if (how == QLatin1String("tray click"))
            emit m_host->trayIcon()->activated(QSystemTrayIcon::Trigger);
        else if (how == QLatin1String("Open Dashboard"))
            m_host->tray()->action(QStringLiteral("show"))->trigger();
        else if (how == QLatin1String("later start"))
            m_host->activate({});
        else
            emit m_host->trayIcon()->messageClicked();

        QQuickWindow *again = window();
        QVERIFY(again);
        QVERIFY(again->isVisible());
        QCOMPARE(quickWindows(), 1);
        QCOMPARE(again->screen(), screen);
        QCOMPARE(again->geometry(), placed);
        QTRY_COMPARE(QGuiApplication::focusWindow(), again);
        QTRY_VERIFY(item(QStringLiteral("screen-obs")));
        QVERIFY(item(QStringLiteral("guide-content"))->isVisible());
        QCOMPARE(item(QStringLiteral("obs-password"))->property("text").toString(), QStringLiteral("half-typ"));
    }

    // The page is drawn in the embedded face, with its logo, in the first window, in one built again
    // after a release, and after the application's fonts were all dropped and loaded again.
    void builtAgainKeepsTheFaceAndTheLogo()
    {
        if (QDir(QStringLiteral(":/fonts")).isEmpty())
            QSKIP("this build embeds no font");
        const auto check = [this](const char *when) {
            QQuickItem *title = item(QStringLiteral("title"));
            QVERIFY2(title, when);
            QCOMPARE(QFontInfo(title->property("font").value<QFont>()).family(), QStringLiteral("Geist"));
            QQuickItem *logo = item(QStringLiteral("logo-icon"));
            QVERIFY2(logo, when);
            QTRY_COMPARE(logo->property("status").toInt(), 1); // Image.Ready
        };
        check("first window");
        closeAndRelease();
        if (QTest::currentTestFailed())
            return;
        m_host->activate({});
        QVERIFY(window());
        check("built again");

        closeAndRelease();
        if (QTest::currentTestFailed())
            return;
        QFontDatabase::removeAllApplicationFonts();
        loadViewFonts();
        m_host->activate({});
        QVERIFY(window());
        check("fonts loaded again");
    }

    // Shown again before the delay has passed, the window stays the one it was, and is not
    // released under the user's eyes when the delay would have ended.
    void shownAgainInTimeKeepsTheWindow()
    {
        QPointer<QQuickWindow> w = window();
        w->close();
        m_clock->advance(kReleaseAfter / 2);
        emit m_host->trayIcon()->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(window(), w.data());
        m_clock->advance(2 * kReleaseAfter);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // Hidden again, the delay starts over.
        w->hide();
        m_clock->advance(kReleaseAfter - std::chrono::milliseconds(1));
        QVERIFY(w);
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!w);
    }

    // Linked and connected: while no window exists the front end goes on (the log keeps filling,
    // OBS stays connected), and the window built again shows the log as it is, scrolled where the
    // user left it, with auto-scroll still off.
    void releasedWhileLinkedKeepsTheLog()
    {
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("screen-connected")), 10000);
        QPointer<LinkController> c = controller();
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->obsConnected(), 10000);
        for (int i = 0; i < 10; ++i)
            c->addLogEntry(QStringLiteral("entry %1 with enough words to fill a line or two of the box").arg(i));
        QQuickItem *toggle = item(QStringLiteral("autoscroll-toggle"));
        QVERIFY(toggle);
        QMetaObject::invokeMethod(toggle, "clicked");
        QTRY_COMPARE(toggle->property("text").toString(), QStringLiteral("Auto-scroll: Off"));
        QObject *log = item(QStringLiteral("terminal-logs"))->property("flickable").value<QObject *>();
        QVERIFY(log);
        const auto bottomOf = [](QObject *flickable) {
            return flickable->property("contentHeight").toReal() - flickable->property("height").toReal();
        };
        QTRY_VERIFY(bottomOf(log) > 40);
        const qreal logKept = std::round(bottomOf(log) / 2);
        log->setProperty("contentY", logKept);
        QQuickItem *page = item(QStringLiteral("page"));
        const qreal pageBottom = bottomOf(page);
        const qreal pageKept = std::round(pageBottom / 2);
        page->setProperty("contentY", pageKept);

        closeAndRelease();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(c);
        c->addLogEntry(QStringLiteral("arrived while the window was away"), Activity::Kind::Incoming);
        QVERIFY(c->obsConnected());

        m_host->showWindow();
        QVERIFY(window());
        QTRY_VERIFY(item(QStringLiteral("screen-connected")));
        QTRY_COMPARE(itemTexts(window()->contentItem(), QStringLiteral("log-entry")).value(9),
            QStringLiteral("> arrived while the window was away"));
        // The whole log as the front end kept it (other entries, such as the link's own, may have
        // come in beside the test's), what was there before the release included.
        QStringList kept;
        const ActivityLog *entries = c->activityLog();
        for (int row = 0; row < entries->rowCount(); ++row)
            kept << QStringLiteral("> ") + entries->data(entries->index(row), ActivityLog::TextRole).toString();
        const QStringList texts = itemTexts(window()->contentItem(), QStringLiteral("log-entry"));
        QCOMPARE(texts, kept);
        QCOMPARE(texts.size(), ActivityLog::Capacity);
        QVERIFY(texts.contains(QStringLiteral("> entry 9 with enough words to fill a line or two of the box")));
        QCOMPARE(
            item(QStringLiteral("autoscroll-toggle"))->property("text").toString(), QStringLiteral("Auto-scroll: Off"));
        QObject *logAgain = item(QStringLiteral("terminal-logs"))->property("flickable").value<QObject *>();
        QTRY_COMPARE(logAgain->property("contentY").toReal(), logKept);
        if (pageBottom > 0)
            QTRY_COMPARE(item(QStringLiteral("page"))->property("contentY").toReal(), pageKept);
    }
};

int main(int argc, char **argv)
{
    // Two screens side by side, so that a window built again can be seen to come back on the one
    // it was on rather than on the first.
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 900, "logicalDpi": 96, "dpr": 1},
            {"name": "right", "x": 1280, "y": 0, "width": 1280, "height": 900, "logicalDpi": 96, "dpr": 1}]})");
        file.close();
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHostWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hostwindow.moc"
