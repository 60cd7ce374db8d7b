// The shell as the front end uses it: who the program is, a URL opener that lets through only
// mailto, tel, http and https, and hiding the window. (The restart is the desktop's:
// window/tst_processrestart.cpp; hiding the real window: window/tst_hostwindow.cpp.)
#include "host/shell.h"

#include <QtTest>

// Each case gets a fresh Shell from init(), so an opener or hider set by one case never carries
// into the next.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The stub opener below appends to this list, so it is emptied before each case to let the
        // size checks start from zero.
        m_opened.clear();
        AppConfig config;
        // applicationVersion() must hand back this text unchanged, with its pre-release suffix.
        config.version = QStringLiteral("1.2.3-beta.1");
        m_shell.reset(new Shell(config));
        // The stub stands in for the system opener: it records the URL it was given and reports
        // success, so a case can check exactly what would have been opened.
        m_shell->setUrlOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
    }

    void applicationInformation()
    {
        QCOMPARE(m_shell->applicationVersion(), QStringLiteral("1.2.3-beta.1"));
        // The display name is not taken from the config, which only sets the version.
        QCOMPARE(m_shell->displayName(), QStringLiteral("Kestrap Link"));
    }

    void urlOpener_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal"); // the start of the refusal text
        // A refused URL's error is one of these two prefixes followed by the URL exactly as given,
        // so each row names only the prefix.
        const QString scheme = QStringLiteral("the URL opener accepts only mailto, tel, http and https URLs: ");
        const QString host = QStringLiteral("the URL opener needs a host in an http or https URL: ");
        QTest::newRow("https") << "https://kestrap.app/dashboard/config" << true << QString();
        QTest::newRow("http with port") << "http://127.0.0.1:8080/device?code=ABCD" << true << QString();
        QTest::newRow("mailto") << "mailto:support@kestrap.app" << true << QString();
        QTest::newRow("tel") << "tel:+15551234567" << true << QString();
        // The scheme is matched without regard to case.
        QTest::newRow("scheme in capitals") << "HTTPS://KESTRAP.APP/pricing" << true << QString();
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << false << scheme;
        QTest::newRow("javascript hiding https") << "javascript:alert(1)//https://kestrap.app" << false << scheme;
        QTest::newRow("file") << "file:///etc/passwd" << false << scheme;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false << scheme;
        QTest::newRow("ftp") << "ftp://example.com/file" << false << scheme;
        // These rows are refused with the scheme text, not the host text: without both slashes,
        // with a leading space, or with no scheme at all, the URL does not reach the host check.
        QTest::newRow("https without //") << "https:kestrap.app" << false << scheme;
        QTest::newRow("https with one slash") << "https:/kestrap.app" << false << scheme;
        QTest::newRow("leading space") << " https://kestrap.app" << false << scheme;
        QTest::newRow("relative") << "kestrap.app" << false << scheme;
        QTest::newRow("empty") << "" << false << scheme;
        QTest::newRow("sms") << "sms:+15551234567" << false << scheme;
        // The host text is only for http and https URLs that pass the scheme check but have an
        // empty host, even when a path or port is present.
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

        // A refusal is also a warning in the log.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("refused to open a URL: ") + refusal + url));
        // openUrl reports through Result<void>: ok for success, and error holding the text when it
        // is false.
        const Result<void> opened = m_shell->openUrl(url);
        QCOMPARE(opened.ok, accepted);
        if (accepted) {
            QCOMPARE(m_opened.size(), 1);
            // Comparing as QUrl on both sides absorbs the form the opener received, since the
            // capital-letter row comes back with its scheme and host lower-cased.
            QCOMPARE(QUrl(m_opened.at(0)), QUrl(url));
        } else {
            QVERIFY(m_opened.isEmpty());
            // A refused URL never reaches the opener, and its error keeps the URL as typed, even
            // when that is empty or starts with a space.
            QCOMPARE(opened.error, refusal + url);
        }
    }

    void urlOpenerFailure()
    {
        // An opener that reports failure gives a third error text, distinct from both refusal
        // prefixes.
        m_shell->setUrlOpener([](const QUrl &) { return false; });
        const Result<void> opened = m_shell->openUrl(QStringLiteral("https://kestrap.app"));
        QVERIFY(!opened.ok);
        QCOMPARE(opened.error, QStringLiteral("the URL could not be opened: https://kestrap.app"));
    }

    // Hiding reaches the desktop's window once the desktop has one, and does nothing before.
    void hideWindow()
    {
        // With no hider set yet, this call must be harmless.
        m_shell->hideWindow();
        int hidden = 0;
        m_shell->setWindowHider([&hidden] { ++hidden; });
        m_shell->hideWindow();
        // One, not two: the call made before a hider existed was dropped, not kept for later.
        QCOMPARE(hidden, 1);
    }

private:
    // Held by pointer so that init() can build a new Shell for every case.
    std::unique_ptr<Shell> m_shell;
    QStringList m_opened;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
