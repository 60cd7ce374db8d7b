// Real OBS writes its own WebSocket settings (OBS 29 in global.ini, OBS 30 in obs-websocket's
// config.json); what the reader makes of them must be what OBS itself accepts on the wire.
#include "fakeobsserver.h"
#include "host/obssettings.h"
#include "obs/obsclient.h"
#include "obsini.h"
#include "realobs.h"

#include <QFile>
#include <QJsonDocument>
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
            QSKIP(qPrintable(RealObs::unavailableReason()));
    }

    void obsWritesWhatConnects_data()
    {
        QTest::addColumn<QString>("given"); // empty: OBS makes up its own
        // A first start makes OBS generate a password and save it.
        QTest::newRow("password OBS generated") << QString();
        // A first start with a password keeps it and saves the settings again, in OBS's own
        // escaping (OBS 29's ini stores a backslash doubled).
        QTest::newRow("password with special characters") << QStringLiteral(" p%a=b;c\"d\\e f#g [x] ");
    }

    void obsWritesWhatConnects()
    {
        QFETCH(QString, given);
        RealObs obs;
        if (RealObs::major() >= 30) {
            QJsonObject config{
                {"first_load", true}, {"server_enabled", true}, {"alerts_enabled", false}, {"auth_required", true}};
            if (!given.isEmpty())
                config.insert("server_password", given);
            QVERIFY2(obs.startWithWebSocketConfig(config), qPrintable(obs.failure()));
        } else {
            QByteArray section = "FirstLoad=true\nServerEnabled=true\nAlertsEnabled=false\nAuthRequired=true\n";
            if (!given.isEmpty())
                section += "ServerPassword=" + obsIniEscaped(given) + "\n";
            QVERIFY2(obs.startWithWebSocketSection(section), qPrintable(obs.failure()));
        }
        const QString folder = obs.configDir();
        if (RealObs::major() >= 30) {
            QFile json(folder + QStringLiteral("/plugin_config/obs-websocket/config.json"));
            QVERIFY(json.open(QIODevice::ReadOnly));
            const QByteArray written = json.readAll();
            // OBS saved the file: the first load is over.
            QCOMPARE(QJsonDocument::fromJson(written).object().value("first_load"), QJsonValue(false));
        } else {
            QFile ini(folder + QStringLiteral("/global.ini"));
            QVERIFY(ini.open(QIODevice::ReadOnly));
            const QByteArray written = ini.readAll();
            // OBS saved the file: the first load is over.
            QVERIFY2(written.contains("FirstLoad=false"), written);
        }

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
