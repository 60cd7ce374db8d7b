// The update banner and the "Check for updates" link as a user sees them, loaded from the real
// QML with the real page logic behind them (the update service scripted): the banner appears
// once an update is known, its bar moves through 30, 60 and 100 during an install while the
// button and note hide, and both come back after a failure or when nothing is left to install. A
// copy that cannot replace itself shows the version and how to update it, without the button.
#include "controller/activitylog.h"
#include "controller/updater.h"
#include "fakeclock.h"
#include "fakeupdateservice.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links the statically built QML module in, so the qrc paths the wrapper page loads resolve to its
// files and the types they use.
Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

using F = FakeUpdateService;

// Each test starts from init(), with a fresh clock, service and log; load() then builds an updater
// on them and a view showing both components bound to it.
class TestUpdateBanner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the view goes before the updater it shows, and
    // the updater before the service and clock it was built on.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<F> m_service;
    std::unique_ptr<ActivityLog> m_log;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<QQuickView> m_view;

    // Depth-first search of the visual tree for an objectName. It returns the first match,
    // checking a parent before its children, or nullptr. It walks childItems only, and that is how
    // it reaches the items the Loaders create.
    QQuickItem *find(const QString &name, QQuickItem *from = nullptr) const
    {
        QQuickItem *root = from ? from : m_view->rootObject();
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = find(name, child))
                return found;
        return nullptr;
    }
    // False both for a name that is not found and for an item hidden by itself or by an ancestor.
    bool shown(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // The name must exist: a missing item is dereferenced here.
    QString text(const QString &name) const { return find(name)->property("text").toString(); }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY(item && item->isVisible());
        // QTest::mouseClick takes window coordinates, so the item's centre is mapped to the scene
        // first.
        const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, center.toPoint());
    }
    // How full the progress bar is, in percent of its track.
    int filled() const
    {
        QQuickItem *track = find(QStringLiteral("update-progress-bar"));
        QQuickItem *fill = find(QStringLiteral("update-progress-fill"));
        // Rounded ratio of the two widths: for example, a fill 120 wide on a track 400 wide gives
        // qRound(30.0) = 30.
        return qRound(fill->width() * 100 / track->width());
    }

    // The page on a fresh updater for the service as it is now.
    void load()
    {
        // The old view goes first, because replacing m_updater on the next line destroys the
        // updater the old page still holds.
        m_view.reset();
        m_updater = std::make_unique<Updater>(*m_service, *m_clock);
        // m_log outlives load(), so entries from every updater built in a test collect in one
        // place.
        connect(m_updater.get(), &Updater::logged, m_log.get(), &ActivityLog::addEntry);
        const QString qml = m_dir.filePath(QStringLiteral("BannerPage.qml"));
        QFile file(qml);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Loaded from the module's own resources, where the view's types resolve.
        file.write(
            "import QtQuick\n"
            "Column {\n    id: root\n    width: 460\n    property QtObject updater\n    property bool autoScroll: "
            "true\n"
            "    Loader {\n        width: 460\n        source: \"qrc:/qt/qml/Kestrap/Link/UpdateBanner.qml\"\n"
            "        onLoaded: item.updater = Qt.binding(() => root.updater)\n    }\n"
            "    Loader {\n        width: 460\n        source: \"qrc:/qt/qml/Kestrap/Link/UpdateCheckLink.qml\"\n"
            "        onLoaded: item.updater = Qt.binding(() => root.updater)\n    }\n}\n");
        // The file is rewritten on every load(). Each Loader hands root.updater on as a binding,
        // so both components follow the root's property.
        file.close();
        m_view = std::make_unique<QQuickView>();
        // Set before setSource so the root already has the updater when it is created, and the
        // Loaders' bindings see it from the start.
        m_view->setInitialProperties({{QStringLiteral("updater"), QVariant::fromValue<QObject *>(m_updater.get())}});
        m_view->setSource(QUrl::fromLocalFile(qml));
        // On failure the message is the first QML error, or empty when there is none.
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(460, 1400);
        m_view->show();
        // Waiting for exposure lets the clicks in the tests reach the items.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    // The service and clock must exist before load(), because the updater is built from them.
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_service = std::make_unique<F>();
        m_log = std::make_unique<ActivityLog>();
        load();
    }
    void cleanup()
    {
        // Same order as the members' own destruction: the view before the updater, and the updater
        // before the service.
        m_view.reset();
        m_updater.reset();
        m_service.reset();
    }

    void bannerShowsOnceAnUpdateIsKnown()
    {
        QVERIFY(!shown(QStringLiteral("update-banner")));
        m_service->checks = {F::Nothing{}};
        // The check passed false is the one the tests treat as silent: the log stays empty after
        // it.
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QVERIFY(!shown(QStringLiteral("update-banner")));

        m_service->checks = {F::release("0.6.0")};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("update-banner")), 20000);
        QCOMPARE(text(QStringLiteral("update-title")), QStringLiteral("Update available: v0.6.0"));
        QVERIFY(shown(QStringLiteral("update-sub")));
        QCOMPARE(text(QStringLiteral("update-sub")), QStringLiteral("A new version is ready to install"));
        QVERIFY(shown(QStringLiteral("btn-update")));
        QVERIFY(shown(QStringLiteral("update-disclaimer")));
        QVERIFY(!shown(QStringLiteral("update-progress-bar")));
        QVERIFY(m_log->entries().isEmpty()); // the silent check told nobody
    }

    void progressThenFailureBringsTheButtonBack()
    {
        m_service->checks = {F::release("0.6.0")};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        // Cumulative progress over the 1000 announced: 300 gives 30%, 600 gives 60%, and 1000
        // gives 100%. finished leaves the bar at 100.
        m_service->events = {F::started(1000), F::progress(300), F::progress(300), F::progress(400), F::finished()};
        // With events held, each release() plays one event, so every bar state can be read before
        // the next.
        m_service->holdEvents = true;
        // Set before the click so the install ends in this failure once all events have played.
        m_service->downloadFailure = QStringLiteral("The signature verification failed");

        click(QStringLiteral("btn-update"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("btn-update")), 20000);
        QVERIFY(!shown(QStringLiteral("update-disclaimer")));
        QVERIFY(shown(QStringLiteral("update-progress-bar")));
        QVERIFY(!shown(QStringLiteral("update-sub")));
        QVERIFY(!find(QStringLiteral("update-check-link"))->isEnabled());
        QCOMPARE(filled(), 0);
        // The expected fill after each released event: started 0, then 30, 60, 100, and finished
        // keeps 100.
        const int percents[] = {0, 30, 60, 100, 100};
        for (int i = 0; i < 5; ++i) {
            m_service->release();
            // Waiting for the event count first makes each fill reading belong to that step and
            // not to a later one.
            QTRY_COMPARE_WITH_TIMEOUT(m_service->eventsPlayed, i + 1, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(filled(), percents[i], 20000);
        }
        // The failure line, and the banner as it was.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("btn-update")), 20000);
        QVERIFY(shown(QStringLiteral("update-disclaimer")));
        QVERIFY(!shown(QStringLiteral("update-progress-bar")));
        QVERIFY(shown(QStringLiteral("update-sub")));
        QVERIFY(find(QStringLiteral("update-check-link"))->isEnabled());
        QCOMPARE(m_log->entries().last().text,
            QStringLiteral("Update could not restart automatically: The signature verification failed. Please quit and "
                           "reopen Kestrap Link."));
        QCOMPARE(m_log->entries().last().type, Activity::Kind::Error);
    }

    // A copy that cannot replace itself (a system package, a build tree): the banner names the
    // version and how to update, and offers no button that could only fail.
    void aCopyThatCannotInstallSaysHowToUpdate()
    {
        // load() rebuilds the updater and the page after this change, so both start from a service
        // that reports it cannot install.
        m_service->installable = false;
        load();
        m_service->checks = {F::release("0.6.0")};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("update-banner")), 20000);
        QCOMPARE(text(QStringLiteral("update-title")), QStringLiteral("Update available: v0.6.0"));
        QVERIFY(shown(QStringLiteral("update-sub")));
        QCOMPARE(text(QStringLiteral("update-sub")),
            QStringLiteral("Update Kestrap Link with the package manager you installed it with"));
        QVERIFY(!shown(QStringLiteral("btn-update")));
        QVERIFY(!shown(QStringLiteral("update-disclaimer")));
        QVERIFY(!shown(QStringLiteral("update-progress-bar")));
        QVERIFY(m_log->entries().isEmpty());
    }

    void nothingToInstallLeavesTheBanner()
    {
        // The first outcome answers the check below; the second answers a later check made after
        // the Update click.
        m_service->checks = {F::release("0.6.0"), F::Nothing{}};
        QCoro::waitFor(m_updater->checkForUpdateTask(false));
        click(QStringLiteral("btn-update"));
        // Exactly one entry, and the banner and button stay, since nothing was started.
        QTRY_COMPARE_WITH_TIMEOUT(m_log->count(), 1, 20000);
        QCOMPARE(m_log->entries().last().text, QStringLiteral("No update to install right now."));
        QVERIFY(shown(QStringLiteral("update-banner")));
        QVERIFY(shown(QStringLiteral("btn-update")));
        QVERIFY(!shown(QStringLiteral("update-progress-bar")));
    }

    void checkLinkRunsAReportedCheck()
    {
        QCOMPARE(text(QStringLiteral("update-check-link")), QStringLiteral("Check for updates"));
        m_service->checks = {F::Nothing{}};
        // Keeps the check pending until release(), so the busy label and the disabled link can be
        // seen.
        m_service->holdChecks = true;
        click(QStringLiteral("update-check-link"));
        QTRY_COMPARE_WITH_TIMEOUT(
            text(QStringLiteral("update-check-link")), QStringLiteral("Checking for updates..."), 20000);
        QVERIFY(!find(QStringLiteral("update-check-link"))->isEnabled());
        // A click on the disabled link starts no check: the count stays at one.
        click(QStringLiteral("update-check-link"));
        QCOMPARE(m_service->checkCount, 1);
        // Ends the held check with Nothing, which brings the link back and logs the reported
        // result.
        m_service->release();
        QTRY_COMPARE_WITH_TIMEOUT(
            text(QStringLiteral("update-check-link")), QStringLiteral("Check for updates"), 20000);
        QVERIFY(find(QStringLiteral("update-check-link"))->isEnabled());
        QCOMPARE(m_log->entries().last().text, QStringLiteral("Kestrap Link is up to date."));
        QVERIFY(!shown(QStringLiteral("update-banner")));
    }
};

QTEST_MAIN(TestUpdateBanner)
#include "tst_updatebanner.moc"
