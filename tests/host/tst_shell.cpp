// The shell facade under the page's permission grant: what is granted works, everything else
// is refused and has no effect, and the URL opener sees only mailto, tel, http and https URLs.
#include "host/shell.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_opened.clear();
        m_shell.reset(new Shell(buildConfigTables()));
        m_shell->setUrlOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        m_window.reset(new QWindow);
        m_window->setTitle(QStringLiteral("Kestrap Link"));
        m_window->resize(460, 720);
        m_window->show();
        m_shell->setMainWindow(m_window.get());
    }

    void applicationInformation()
    {
        QCOMPARE(m_shell->applicationVersion(), QStringLiteral("0.5.0"));
        QCOMPARE(m_shell->request(QStringLiteral("app:version")).value.toString(), QStringLiteral("0.5.0"));
        QCOMPARE(m_shell->request(QStringLiteral("app:name")).value.toString(), QStringLiteral("kestrap-link"));
        QCOMPARE(m_shell->request(QStringLiteral("app:identifier"), {}, QStringLiteral("main")).value.toString(),
            QStringLiteral("com.kestrap.link"));
    }

    void grantsExactlyTheListedOperations()
    {
        // The page's permissions, service by service, as the product grants them.
        const QStringList listed = {// application information
            "app:name", "app:version", "app:identifier", "app:bundle-type", "app:shell-version", "app:listen",
            "app:unlisten",
            // events
            "event:emit", "event:emit-to", "event:listen", "event:unlisten",
            // window: hide, show, minimize, toggle maximized, read-only queries
            "window:hide", "window:show", "window:minimize", "window:toggle-maximize", "window:get-all-windows",
            "window:scale-factor", "window:inner-position", "window:outer-position", "window:inner-size",
            "window:outer-size", "window:is-fullscreen", "window:is-minimized", "window:is-maximized",
            "window:is-focused", "window:is-decorated", "window:is-resizable", "window:is-maximizable",
            "window:is-minimizable", "window:is-closable", "window:is-visible", "window:is-enabled",
            "window:is-always-on-top", "window:title", "window:theme", "window:current-monitor",
            "window:primary-monitor", "window:monitor-from-point", "window:available-monitors",
            "window:cursor-position",
            // web view
            "webview:get-all-webviews", "webview:webview-position", "webview:webview-size",
            "webview:internal-toggle-devtools",
            // menu: no reading of an item's text
            "menu:new", "menu:append", "menu:prepend", "menu:insert", "menu:remove", "menu:remove-at", "menu:items",
            "menu:get", "menu:popup", "menu:create-default", "menu:set-as-app-menu", "menu:set-as-window-menu",
            "menu:set-as-windows-menu-for-nsapp", "menu:set-as-help-menu-for-nsapp", "menu:is-enabled",
            "menu:set-enabled", "menu:is-checked", "menu:set-checked", "menu:set-text", "menu:set-accelerator",
            "menu:set-icon",
            // tray
            "tray:new", "tray:get-by-id", "tray:remove-by-id", "tray:set-icon", "tray:set-menu", "tray:set-tooltip",
            "tray:set-title", "tray:set-visible", "tray:set-temp-dir-path", "tray:set-icon-as-template",
            "tray:set-show-menu-on-left-click",
            // image
            "image:new", "image:from-bytes", "image:from-path", "image:rgba", "image:size",
            // path: no joining
            "path:resolve-directory", "path:resolve", "path:normalize", "path:dirname", "path:extname", "path:basename",
            "path:is-absolute",
            // resources, URL opener, process, update
            "resources:close", "opener:open-url", "opener:reveal-item-in-dir", "process:exit", "process:restart",
            "updater:check", "updater:download", "updater:install", "updater:download-and-install"};
        const PermissionGrant grant = buildConfigTables().grant;
        QStringList granted = grant.operations.values();
        granted.sort();
        QStringList expected = listed;
        expected.sort();
        QCOMPARE(granted, expected);

        // Neighbours of the listed operations are refused at the door.
        for (const char *operation : {"menu:text", "path:join"}) {
            const ShellReply reply = m_shell->request(QLatin1String(operation), {}, QStringLiteral("main"));
            QVERIFY(!reply.ok);
            QCOMPARE(
                reply.error, QLatin1String(operation) + QStringLiteral(" is not allowed by the page's permissions"));
        }
    }

    void refusesOperationsOutsideTheGrant_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("args");
        QTest::newRow("retitle the window") << "window:set-title" << QJsonObject{{"title", "pwned"}};
        QTest::newRow("close the window") << "window:close" << QJsonObject();
        QTest::newRow("destroy the window") << "window:destroy" << QJsonObject();
        QTest::newRow("resize the window") << "window:set-size" << QJsonObject{{"width", 10}, {"height", 10}};
        QTest::newRow("create a window") << "window:create" << QJsonObject{{"label", "other"}};
        QTest::newRow("read a file") << "fs:read-file" << QJsonObject{{"path", "/etc/passwd"}};
        QTest::newRow("write a file") << "fs:write-file" << QJsonObject{{"path", "/tmp/x"}};
        QTest::newRow("run a command") << "shell:execute" << QJsonObject{{"program", "sh"}};
        QTest::newRow("shell open") << "shell:open" << QJsonObject{{"path", "https://example.com"}};
        QTest::newRow("name in another case") << "App:Version" << QJsonObject();
        QTest::newRow("empty name") << "" << QJsonObject();
    }

    void refusesOperationsOutsideTheGrant()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, args);
        QSignalSpy refused(m_shell.get(), &Shell::operationRefused);

        const ShellReply reply = m_shell->request(operation, args, QStringLiteral("main"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, operation + QStringLiteral(" is not allowed by the page's permissions"));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), operation);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->title(), QStringLiteral("Kestrap Link"));
        QCOMPARE(m_window->size(), QSize(460, 720));
        QVERIFY(m_opened.isEmpty());
    }

    void aHandlerNeverWidensTheGrant()
    {
        int ran = 0;
        auto handler = [&ran](const QJsonObject &) {
            ++ran;
            return ShellReply{true, QStringLiteral("ran"), {}};
        };
        m_shell->setOperationHandler(QStringLiteral("shell:execute"), handler);
        m_shell->setOperationHandler(QStringLiteral("updater:check"), handler);
        QVERIFY(!m_shell->request(QStringLiteral("shell:execute")).ok);
        QCOMPARE(ran, 0);
        QCOMPARE(m_shell->request(QStringLiteral("updater:check")).value.toString(), QStringLiteral("ran"));
        QCOMPARE(ran, 1);
    }

    void grantedButNotProvidedIsNotARefusal()
    {
        QSignalSpy refused(m_shell.get(), &Shell::operationRefused);
        const ShellReply reply = m_shell->request(QStringLiteral("menu:new"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("menu:new is not available in this program"));
        QCOMPARE(refused.size(), 0);
    }

    void onlyTheMainWindowMayCall()
    {
        QSignalSpy refused(m_shell.get(), &Shell::operationRefused);
        ShellReply reply = m_shell->request(QStringLiteral("window:hide"), {}, QStringLiteral("settings"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("window:hide is not allowed from the window \"settings\""));
        QCOMPARE(refused.size(), 1);
        QVERIFY(m_window->isVisible());
        QVERIFY(
            !m_shell
                 ->request(QStringLiteral("opener:open-url"), {{"url", "https://kestrap.app"}}, QStringLiteral("other"))
                 .ok);
        QVERIFY(m_opened.isEmpty());

        // A page in a window the grant does not name may call nothing, typed calls included.
        ConfigTables tables = buildConfigTables();
        tables.grant.windowLabel = QStringLiteral("elsewhere");
        Shell shell(tables);
        shell.setMainWindow(m_window.get());
        shell.setUrlOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        QVERIFY(shell.applicationVersion().isEmpty());
        QVERIFY(!shell.openUrl(QStringLiteral("https://kestrap.app")));
        shell.hideWindow();
        QVERIFY(m_window->isVisible());
        QVERIFY(m_opened.isEmpty());
    }

    void urlOpener_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal"); // the start of the refusal text
        const QString scheme = QStringLiteral("the URL opener accepts only mailto, tel, http and https URLs: ");
        const QString host = QStringLiteral("the URL opener needs a host in an http or https URL: ");
        QTest::newRow("https") << "https://kestrap.app/dashboard/config" << true << QString();
        QTest::newRow("http with port") << "http://127.0.0.1:8080/device?code=ABCD" << true << QString();
        QTest::newRow("mailto") << "mailto:support@kestrap.app" << true << QString();
        QTest::newRow("tel") << "tel:+15551234567" << true << QString();
        QTest::newRow("scheme in capitals") << "HTTPS://KESTRAP.APP/pricing" << true << QString();
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << false << scheme;
        QTest::newRow("javascript hiding https") << "javascript:alert(1)//https://kestrap.app" << false << scheme;
        QTest::newRow("file") << "file:///etc/passwd" << false << scheme;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false << scheme;
        QTest::newRow("ftp") << "ftp://example.com/file" << false << scheme;
        QTest::newRow("https without //") << "https:kestrap.app" << false << scheme;
        QTest::newRow("https with one slash") << "https:/kestrap.app" << false << scheme;
        QTest::newRow("leading space") << " https://kestrap.app" << false << scheme;
        QTest::newRow("relative") << "kestrap.app" << false << scheme;
        QTest::newRow("empty") << "" << false << scheme;
        QTest::newRow("sms") << "sms:+15551234567" << false << scheme;
        QTest::newRow("http with no host") << "http://" << false << host;
        QTest::newRow("https with no host") << "https://" << false << host;
        QTest::newRow("http with only a path") << "http:///dashboard" << false << host;
        QTest::newRow("http with only a port") << "http://:8080/" << false << host;
    }

    void urlOpener()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        QSignalSpy refused(m_shell.get(), &Shell::operationRefused);

        const ShellReply reply =
            m_shell->request(QStringLiteral("opener:open-url"), {{"url", url}}, QStringLiteral("main"));
        QCOMPARE(reply.ok, accepted);
        QCOMPARE(m_shell->openUrl(url), accepted);
        if (accepted) {
            QCOMPARE(m_opened.size(), 2);
            QCOMPARE(QUrl(m_opened.at(0)), QUrl(url));
            QCOMPARE(refused.size(), 0);
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(refused.size(), 2);
            QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("opener:open-url"));
            QCOMPARE(reply.error, refusal + url);
        }
    }

    void urlOpenerFailureAndBadArguments()
    {
        m_shell->setUrlOpener([](const QUrl &) { return false; });
        ShellReply reply = m_shell->request(QStringLiteral("opener:open-url"), {{"url", "https://kestrap.app"}});
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("the URL could not be opened: https://kestrap.app"));
        QVERIFY(!m_shell->openUrl(QStringLiteral("https://kestrap.app")));

        reply = m_shell->request(QStringLiteral("opener:open-url"), {{"url", 42}});
        QCOMPARE(reply.error, QStringLiteral("opener:open-url needs a \"url\" text"));
    }

    void windowOperations()
    {
        m_shell->hideWindow();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_shell->request(QStringLiteral("window:is-visible")).value, QJsonValue(false));
        m_shell->showWindow();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_shell->request(QStringLiteral("window:is-visible")).value, QJsonValue(true));
        QVERIFY(m_shell->request(QStringLiteral("window:hide")).ok);
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_shell->request(QStringLiteral("window:show")).ok);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_shell->request(QStringLiteral("window:minimize")).ok);
        QVERIFY(m_window->windowStates() & Qt::WindowMinimized);

        m_window.reset();
        const ShellReply reply = m_shell->request(QStringLiteral("window:hide"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("the window \"main\" does not exist"));
    }

    void processService()
    {
        QVERIFY(!m_shell->request(QStringLiteral("process:restart")).ok);
        QList<QPair<int, bool>> calls;
        m_shell->setProcessHandler([&calls](int code, bool restart) { calls.append({code, restart}); });
        QVERIFY(m_shell->request(QStringLiteral("process:exit"), {{"code", 3}}).ok);
        QVERIFY(m_shell->request(QStringLiteral("process:restart")).ok);
        QCOMPARE(calls, (QList<QPair<int, bool>>{{3, false}, {0, true}}));
    }

private:
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<QWindow> m_window;
    QStringList m_opened;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
