// OBS Studio 29 writes its own WebSocket settings; what the reader makes of them must be what
// OBS itself accepts on the wire.
#include "fakeobsserver.h"
#include "host/obssettings.h"
#include "obs/obsclient.h"
#include "realobs.h"

#include <QFile>
#include <QTest>

namespace {
constexpr int kObsTimeoutMs = 15000;
} // namespace

class TestObsSettingsRealObs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!RealObs::available())
            QSKIP("OBS Studio or xvfb-run is not installed");
    }

    void obsWritesWhatConnects_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("given"); // empty: OBS makes up its own
        // A first start makes OBS generate a password and save it.
        QTest::newRow("password OBS generated")
            << QByteArray("FirstLoad=true\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=true\n") << QString();
        // A first start with a password keeps it and saves the section again, in OBS's own
        // escaping (a backslash is stored doubled).
        QTest::newRow("password with special characters") << QByteArray(
            "FirstLoad=true\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=true\n"
            "ServerPassword= p%a=b;c\"d\\\\e f#g [x] \n") << QStringLiteral(" p%a=b;c\"d\\e f#g [x] ");
    }

    void obsWritesWhatConnects()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, given);
        RealObs obs;
        QVERIFY2(obs.startWithWebSocketSection(section), qPrintable(obs.failure()));
        const QString folder = obs.home() + QStringLiteral("/.config/obs-studio");
        QFile ini(folder + QStringLiteral("/global.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        // OBS saved the file: the first load is over.
        QVERIFY2(written.contains("FirstLoad=false"), written);

        const std::optional<ObsWebSocketSettings> settings = ObsSettingsFiles({folder}).read();
        QVERIFY(settings);
        QVERIFY(settings->serverEnabled);
        QVERIFY(settings->authRequired);
        QCOMPARE(settings->port, int(obs.port()));
        if (given.isEmpty())
            QVERIFY(settings->password.size() >= 8);
        else
            QCOMPARE(settings->password, given);

        ObsClient client;
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(settings->port));
        const auto out = obsAwait(client.open(url, settings->password, {{"rpcVersion", 1}}), kObsTimeoutMs);
        QVERIFY2(out.ok(), out.error ? qPrintable(out.error->text()) : "");
        QVERIFY(client.isIdentified());
        QCOMPARE(out.value->value("negotiatedRpcVersion").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestObsSettingsRealObs)
#include "tst_obssettings_realobs.moc"
