// The page side of self-update against a scripted service: what each check logs (a silent one
// logs nothing), the banner values, the progress of an install, the pause before the restart,
// and the failure line after which the banner's button comes back. Then the front end as built,
// with its real update service, against a server that never answers.
#include "controller/activitylog.h"
#include "controller/updater.h"
#include "fakeclock.h"
#include "fakeupdateservice.h"
#include "host/translations.h"
#include "linkrig.h"
#include "loglines.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;
using F = FakeUpdateService;

namespace {
// Renders each log entry as "kind: text", with the kind taken from Activity::Kind's enum key and
// lowercased. For example, an Error entry with the text "x" becomes "error: x", which is the form
// the expected lists use.
QStringList entries(const ActivityLog &log)
{
    QStringList out;
    for (const LogEntry &e : log.entries())
        out << QString::fromLatin1(QMetaEnum::fromType<Activity::Kind>().valueToKey(int(e.type))).toLower()
                + QStringLiteral(": ") + e.text;
    return out;
}
} // namespace

// init gives each test a fresh fake clock, scripted service, log and Updater. The Updater's logged
// signal feeds the log, so entries() shows exactly what the user would see.
class TestUpdater : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // The tests script this service: checks holds one outcome per check, taken in order, while
    // events and the failure fields script an install. Afterwards the tests read its counters
    // (checkCount, downloads, restarts).
    std::unique_ptr<F> m_service;
    std::unique_ptr<ActivityLog> m_log;
    std::unique_ptr<Updater> m_updater;

private slots:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_service = std::make_unique<F>();
        m_log = std::make_unique<ActivityLog>();
        // The Updater is given the service and the clock, which both live in their own members
        // here and outlive it.
        m_updater = std::make_unique<Updater>(*m_service, *m_clock);
        connect(m_updater.get(), &Updater::logged, m_log.get(), &ActivityLog::addEntry);
    }
    void cleanup()
    {
        // The Updater is destroyed before the service it was built on, so it never outlives it.
        m_updater.reset();
        m_service.reset();
    }

    // The rows cross silent or reported with an update, no update, or a failure. Silent rows log
    // nothing and leave the answer at NoAnswer, yet a silent check that finds an update still
    // raises the banner.
    void checks_data()
    {
        using A = Updater::CheckAnswer;
        QTest::addColumn<F::CheckOutcome>("outcome");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QString>("bannerVersion"); // empty: no banner
        QTest::addColumn<QString>("notes");
        QTest::addColumn<Updater::CheckAnswer>("answer"); // beside the button
        const QStringList nothing;
        QTest::newRow("silent, update") << F::CheckOutcome(F::release("0.6.0", "Faster reconnects.")) << false
                                        << nothing << "0.6.0"
                                        << "Faster reconnects." << A::NoAnswer;
        QTest::newRow("silent, none") << F::CheckOutcome(F::Nothing{}) << false << nothing << ""
                                      << "" << A::NoAnswer;
        QTest::newRow("silent, failure") << F::CheckOutcome(
            F::Failure{"Could not fetch a valid release JSON from the remote"})
                                         << false << nothing << ""
                                         << "" << A::NoAnswer;
        QTest::newRow("reported, update") << F::CheckOutcome(F::release("0.6.0-beta.2")) << true
                                          << QStringList{"success: Update available: v0.6.0-beta.2"} << "0.6.0-beta.2"
                                          << "" << A::UpdateFound;
        QTest::newRow("reported, none") << F::CheckOutcome(F::Nothing{}) << true
                                        << QStringList{"success: Kestrap Link is up to date."} << ""
                                        << "" << A::UpToDate;
        // The service's own text never reaches the user from a check.
        QTest::newRow("reported, failure") << F::CheckOutcome(F::Failure{"The signature verification failed"}) << true
                                           << QStringList{"error: Could not check for updates right now."} << ""
                                           << "" << A::CheckFailed;
    }
    void checks()
    {
        QFETCH(F::CheckOutcome, outcome);
        QFETCH(bool, report);
        QFETCH(QStringList, logged);
        QFETCH(QString, bannerVersion);
        QFETCH(QString, notes);
        QFETCH(Updater::CheckAnswer, answer);
        // holdChecks keeps the check pending until release(), so the state can be inspected while
        // the check is still running.
        m_service->checks = {outcome};
        m_service->holdChecks = true;
        QSignalSpy checking(m_updater.get(), &Updater::checkingChanged);
        LogLines diagnostics("kestrap.controller");

        m_updater->checkForUpdate(report);
        QVERIFY(m_updater->checking());
        // The button is disabled meanwhile; nothing starts a second check.
        m_updater->checkForUpdate(true);
        // A count of one shows that the second call started nothing while the first check was
        // still running.
        QCOMPARE(m_service->checkCount, 1);
        // While a check runs, the answer beside the button is cleared to NoAnswer, even for a
        // reported check.
        QCOMPARE(m_updater->answer(), Updater::CheckAnswer::NoAnswer);

        m_service->release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_updater->checking(), 20000);
        // checkingChanged fires twice: once when the check starts and once when it ends.
        QCOMPARE(checking.size(), 2);
        QCOMPARE(entries(*m_log), logged);
        // The banner is shown exactly when the check found a version.
        QCOMPARE(m_updater->available(), !bannerVersion.isEmpty());
        QCOMPARE(m_updater->version(), bannerVersion);
        // Silent or not, the log file says what was offered.
        QCOMPARE(diagnostics.lines,
            bannerVersion.isEmpty() ? QStringList() : QStringList{"update offered: version " + bannerVersion});
        QCOMPARE(m_updater->notes(), notes);
        QCOMPARE(m_updater->answer(), answer);
    }

    // Each version offered is said once in the log file, however often a check finds it.
    void anOfferIsLoggedOncePerVersion()
    {
        // LogLines collects the diagnostic lines written under the "kestrap.controller" category
        // during the test.
        LogLines diagnostics("kestrap.controller");
        m_service->checks = {F::release("0.6.0"), F::release("0.6.0"), F::release("0.6.1")};
        // Only the first check is silent (i > 0 is false for it); the later two are reported, and
        // either kind counts toward the offer being logged.
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(m_updater->checkForUpdateTask(i > 0));
        // The second 0.6.0 adds no line, while 0.6.1 is new and is logged.
        QCOMPARE(diagnostics.lines, (QStringList{"update offered: version 0.6.0", "update offered: version 0.6.1"}));
    }

    // The banner shows what the last check found: a newer release's notes replace the earlier
    // ones, also with none. The answer beside the button is the last reported check's, cleared
    // while the next one runs; the silent check does not change it.
    void notesAndAnswerFollowTheLastCheck()
    {
        using A = Updater::CheckAnswer;
        // The four outcomes are used in order by the four checks below.
        m_service->checks = {F::release("0.6.0", "First notes"), F::release("0.7.0"), F::Failure{"offline"},
            F::release("0.7.0", "Late notes")};
        QCoro::waitFor(m_updater->checkForUpdateTask(true));
        QCOMPARE(m_updater->notes(), QStringLiteral("First notes"));
        QCOMPARE(m_updater->answer(), A::UpdateFound);
        QCoro::waitFor(m_updater->checkForUpdateTask(true));
        QCOMPARE(m_updater->version(), QStringLiteral("0.7.0"));
        // 0.7.0 comes without notes, so the earlier notes are cleared and do not carry over.
        QCOMPARE(m_updater->notes(), QString());
        QCoro::waitFor(m_updater->checkForUpdateTask(true));
        QCOMPARE(m_updater->answer(), A::CheckFailed);
        QCOMPARE(m_updater->notes(), QString()); // a failed check keeps what the banner shows
        // This silent check updates the notes, but the answer stays CheckFailed from the last
        // reported check.
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QCOMPARE(m_updater->notes(), QStringLiteral("Late notes"));
        QCOMPARE(m_updater->answer(), A::CheckFailed);
    }

    void aLaterCheckFindingNothingKeepsTheBanner()
    {
        // A found release, then nothing, then a failure: the banner keeps 0.6.0, and only the two
        // reported checks add log lines.
        m_service->checks = {F::release("0.6.0"), F::Nothing{}, F::Failure{"offline"}};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QCoro::waitFor(m_updater->checkForUpdateTask(true));
        QCoro::waitFor(m_updater->checkForUpdateTask(true));
        QVERIFY(m_updater->available());
        QCOMPARE(m_updater->version(), QStringLiteral("0.6.0"));
        QCOMPARE(entries(*m_log),
            QStringList({"success: Kestrap Link is up to date.", "error: Could not check for updates right now."}));
    }

    // Progress is the share of the announced size received so far, rounded to the nearest whole
    // percent: 1 of 3 bytes gives 33 and 2 of 3 gives 66.67, which rounds to 67. started gives 0.
    // With no size announced, nothing is shown until finished gives 100. Because the slot records
    // only changes, finished adds no second 100 once the bytes have reached the total.
    void installProgress_data()
    {
        QTest::addColumn<QList<DownloadEvent>>("events");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1000 bytes in 300, 300, 400") << QList<DownloadEvent>{F::started(1000), F::progress(300),
            F::progress(300), F::progress(400), F::finished()}
                                                     << QList<int>{0, 30, 60, 100};
        QTest::newRow("no Content-Length")
            << QList<DownloadEvent>{F::started(std::nullopt), F::progress(300), F::progress(700), F::finished()}
            << QList<int>{0, 100};
        QTest::newRow("rounded to the nearest") << QList<DownloadEvent>{F::started(3), F::progress(1), F::progress(1),
            F::progress(1), F::finished()} << QList<int>{0, 33, 67, 100};
        QTest::newRow("more than announced stays at 100")
            << QList<DownloadEvent>{F::started(100), F::progress(150), F::finished()} << QList<int>{0, 100};
    }
    void installProgress()
    {
        QFETCH(QList<DownloadEvent>, events);
        QFETCH(QList<int>, progress);
        // An install first runs its own check, and the release found there is what gets
        // downloaded.
        m_service->checks = {F::release("0.6.0")};
        m_service->events = events;
        QList<int> seen;
        connect(m_updater.get(), &Updater::progressChanged, this, [&] { seen << m_updater->progress(); });

        m_updater->installUpdate();
        QVERIFY(m_updater->installing());
        // The test waits for the success line, which comes once the download has finished.
        QTRY_COMPARE_WITH_TIMEOUT(entries(*m_log).size(), 1, 20000);
        QCOMPARE(seen, progress);
        QCOMPARE(m_service->downloads, QStringList{"0.6.0"});
        QCOMPARE(entries(*m_log), QStringList{"success: Update installed — restarting Kestrap Link..."});

        // The restart waits 800 ms, so the line can be read.
        m_clock->advance(799ms);
        // At 799 ms the restart has not been asked for yet; it comes exactly at 800 ms.
        QCOMPARE(m_service->restarts, 0);
        m_clock->advance(1ms);
        QCOMPARE(m_service->restarts, 1);
        // installing stays true after the restart is asked for, so the banner's button does not
        // come back while the app restarts.
        QVERIFY(m_updater->installing());
        // The only check was the one the install made.
        QCOMPARE(m_service->checkCount, 1);
    }

    void installWithNothingToInstall()
    {
        // The earlier silent check raises the banner; the install's own check then finds nothing.
        m_service->checks = {F::release("0.6.0"), F::Nothing{}};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QVERIFY(m_updater->available());

        QCoro::waitFor(m_updater->installUpdateTask());
        QCOMPARE(m_service->checkCount, 2); // a fresh check, not the earlier answer
        QVERIFY(m_service->downloads.isEmpty());
        QVERIFY(!m_updater->installing());
        // progress goes back to -1, and nothing is downloaded.
        QCOMPARE(m_updater->progress(), -1);
        QCOMPARE(entries(*m_log), QStringList{"info: No update to install right now."});
        QVERIFY(m_updater->available()); // the banner stays as it was
    }

    // Each row makes one step fail: the install's check, the download, or the restart. Unlike a
    // check, the install shows the service's own text, both as errorText and inside the log line.
    void installFailures_data()
    {
        QTest::addColumn<F::CheckOutcome>("check");
        QTest::addColumn<QString>("downloadFailure");
        QTest::addColumn<QString>("restartFailure");
        QTest::addColumn<QString>("text");
        const F::CheckOutcome found = F::release("0.6.0");
        QTest::newRow("fresh check fails")
            << F::CheckOutcome(F::Failure{"Could not fetch a valid release JSON from the remote"}) << ""
            << ""
            << "Could not fetch a valid release JSON from the remote";
        QTest::newRow("bad signature") << found << "The signature verification failed"
                                       << ""
                                       << "The signature verification failed";
        QTest::newRow("download refused") << found << "`Download request failed with status: 404 Not Found`"
                                          << ""
                                          << "`Download request failed with status: 404 Not Found`";
        QTest::newRow("administrator prompt cancelled") << found << "Failed to move the new app into place"
                                                        << ""
                                                        << "Failed to move the new app into place";
        QTest::newRow("restart fails") << found << ""
                                       << "could not start /opt/kestrap/kestrap-link"
                                       << "could not start /opt/kestrap/kestrap-link";
        QTest::newRow("download stalled") << found << "The download stalled: nothing arrived for 30 seconds"
                                          << ""
                                          << "The download stalled: nothing arrived for 30 seconds";
        // A text that ends its sentence gets no second full stop.
        QTest::newRow("copy cannot replace itself")
            << found
            << "This copy cannot replace itself. Update it the way you installed it (for example with your package "
               "manager)."
            << ""
            << "This copy cannot replace itself. Update it the way you installed it (for example with your package "
               "manager).";
    }
    void installFailures()
    {
        QFETCH(F::CheckOutcome, check);
        QFETCH(QString, downloadFailure);
        QFETCH(QString, restartFailure);
        QFETCH(QString, text);
        m_service->checks = {check};
        // The download gets halfway before it fails, so progress had a value that must return to
        // -1.
        m_service->events = {F::started(10), F::progress(5)};
        m_service->downloadFailure = downloadFailure;
        m_service->restartFailure = restartFailure;

        m_updater->installUpdate();
        // Advancing 800 ms lets the restart step run in the "restart fails" row; the other rows
        // have already failed by then.
        m_clock->advance(800ms);
        QTRY_VERIFY_WITH_TIMEOUT(!m_updater->installing(), 20000);
        QCOMPARE(m_updater->progress(), -1);
        QCOMPARE(m_updater->errorText(), text);
        // A full stop is added only when the text lacks one. "The signature verification failed"
        // becomes "...failed.", while the package-manager text already ends with "." and is left
        // unchanged.
        const QString sentence = text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
        QCOMPARE(entries(*m_log).last(),
            QStringLiteral("error: Update could not restart automatically: ") + sentence
                + QStringLiteral(" Please quit and reopen Kestrap Link."));
        QVERIFY(!entries(*m_log).last().contains(QStringLiteral("..")));
    }

    // A Japanese text ends its sentence with its own full stop; no Latin one is added after it.
    void japaneseFailureGetsNoSecondFullStop()
    {
        // With Japanese installed, the service's failure text and the Updater's own wrapping both
        // come out translated.
        installTranslations({QStringLiteral("ja")});
        const QString text = QCoreApplication::translate("Updater",
            "This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. "
            "Update it the way you installed it (for example with your package manager).");
        // U+3002 is the ideographic full stop, so no Latin "." may follow it.
        QVERIFY(text.endsWith(QChar(0x3002)));
        m_service->checks = {F::release("0.6.0")};
        m_service->events = {F::started(10)};
        m_service->downloadFailure = text;
        m_updater->installUpdate();
        m_clock->advance(800ms);
        QTRY_VERIFY_WITH_TIMEOUT(!m_updater->installing(), 20000);
        const QString shown = entries(*m_log).last();
        // English is restored before the compare, so a failing QCOMPARE does not leave Japanese
        // installed for the tests that follow.
        installTranslations({QStringLiteral("en")});
        QCOMPARE(shown,
            QStringLiteral("error: 更新後に自動で再起動できませんでした: ") + text
                + QStringLiteral(" Kestrap Linkを終了して、もう一度開いてください。"));
    }

    // A folder the update declines to replace: the window says what to do instead, on its own,
    // and the banner's button comes back.
    void aRefusedInstallSaysWhatToDo()
    {
        const QString text = QStringLiteral(
            "Kestrap Link's folder also holds other files, so it cannot be replaced safely. Download the new "
            "version and unpack it into a folder of its own.");
        m_service->checks = {F::release("0.6.0")};
        m_service->downloadFailure = text;
        // With downloadRefused set, the log line is the text alone under "error: ", without the
        // restart sentence around it, and no clock advance is needed.
        m_service->downloadRefused = true;
        m_updater->installUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!m_updater->installing(), 20000);
        QCOMPARE(m_updater->progress(), -1);
        QCOMPARE(m_updater->errorText(), text);
        QCOMPARE(entries(*m_log).last(), QStringLiteral("error: ") + text);
    }

    void canInstallIsTheServices()
    {
        // canInstall reports the service's installable flag; the second Updater is built over a
        // local service whose flag is false.
        QVERIFY(m_updater->canInstall());
        F packaged;
        packaged.installable = false;
        QVERIFY(!Updater(packaged, *m_clock).canInstall());
    }

    // The front end's own service, on the front end's clock: "Check for updates" against a server
    // that takes the connection and never answers ends after 20 s with the line the button gives.
    // This test runs from a build tree, which cannot replace itself.
    void frontEndCheckTheServerNeverAnswers()
    {
        // Port 0 lets the system pick a free port. The server accepts the connection but never
        // writes a reply.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        LinkRig rig;
        rig.config.updateEndpoint =
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/link/updates/latest.json").arg(silent.serverPort()));
        rig.make();
        Updater &updater = *rig.frontEnd->updater;
        // The front end's own update service reports that this copy cannot install, as a build
        // tree should.
        QVERIFY(!updater.canInstall());

        updater.checkForUpdate(true);
        QVERIFY(updater.checking());
        // Connecting happens over the real network, so it is awaited in real time; the 20 s limit
        // runs on the rig's clock.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 20000);
        // At 19999 ms on the rig's clock the check is still running; one more millisecond ends it.
        rig.clock.advance(19999ms);
        QVERIFY(updater.checking());
        rig.clock.advance(1ms);
        QTRY_VERIFY_WITH_TIMEOUT(!updater.checking(), 20000);
        // The only line logged is the fixed text the button gives, and it is logged as an error.
        QCOMPARE(rig.logTexts(), QStringList{"Could not check for updates right now."});
        QVERIFY(rig.logHas(QStringLiteral("Could not check for updates right now."), Activity::Kind::Error));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
