// The session codec: the six keys and their shapes, which records can be restored, and the values
// no person types.
#include "host/session.h"

#include <QJsonDocument>
#include <QtTest>

// Registers Session with the meta-type system so it can be used as a QTest data column type.
Q_DECLARE_METATYPE(Session)

namespace {

// Returns an empty object when the text is not valid JSON or is not an object, so a mistyped
// literal in a row shows up as a mismatch in the comparison rather than a crash.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a record with the exact object it must serialise to. Absent optionals become
    // JSON null, while an empty QString held in an optional stays an empty text, so null and ""
    // never merge.
    void jsonRoundTripKeepsNullsAndEmptyTexts_data()
    {
        QTest::addColumn<Session>("session");
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("linked") << Session{"pw", "AB12CD", "streamer", QString("srv"), QString("tok"), QString("kick")}
                                << parseObject(R"({"obs_password":"pw","pairing_code":"AB12CD",
                                       "twitch_channel":"streamer","server_id":"srv","link_token":"tok",
                                       "platform":"kick"})");
        // unlinked() is expected to keep only the password, leave the code and channel empty, and
        // set the three optional fields to null.
        QTest::newRow("unlinked") << Session::unlinked(QStringLiteral("pw"))
                                  << parseObject(R"({"obs_password":"pw","pairing_code":"","twitch_channel":"",
                                         "server_id":null,"link_token":null,"platform":null})");
        QTest::newRow("empty optional texts stay texts") << Session{"", "", "", QString(""), QString(""),
            std::nullopt} << parseObject(R"({"obs_password":"","pairing_code":"","twitch_channel":"",
                   "server_id":"","link_token":"","platform":null})");
    }

    // Checks both directions and then the file text path, so a record must survive toJson/fromJson
    // and toFileText/fromFileText unchanged.
    void jsonRoundTripKeepsNullsAndEmptyTexts()
    {
        QFETCH(Session, session);
        QFETCH(QJsonObject, json);
        QCOMPARE(session.toJson(), json);
        const Result<Session> back = Session::fromJson(json);
        // Shows the codec's own error text if parsing fails.
        QVERIFY2(back.ok, qPrintable(back.error));
        QVERIFY(back.value == session);
        // What is written to the file reads back the same.
        const Result<Session> fromFile = Session::fromFileText(session.toFileText());
        QVERIFY2(fromFile.ok, qPrintable(fromFile.error));
        QVERIFY(fromFile.value == session);
    }

    // Starting from one linked record, each row removes exactly one piece, so a failure points at
    // a single requirement. A null platform alone still counts as linked.
    void onlyARecordWithALinkIsRestorable_data()
    {
        QTest::addColumn<Session>("session");
        QTest::addColumn<bool>("holdsLink");
        const Session linked{"pw", "", "streamer", QString("srv"), QString("tok"), std::nullopt};
        QTest::newRow("linked, platform null") << linked << true;
        QTest::newRow("unlinked") << Session::unlinked(QStringLiteral("pw")) << false;
        Session s = linked;
        s.twitch_channel.clear();
        QTest::newRow("no channel") << s << false;
        s = linked;
        s.server_id = std::nullopt;
        QTest::newRow("server id null") << s << false;
        s = linked;
        // A default QString is present but empty, so the token counts as missing even though the
        // optional holds a value.
        s.link_token = QString();
        QTest::newRow("empty link token") << s << false;
    }

    void onlyARecordWithALinkIsRestorable()
    {
        QFETCH(Session, session);
        QFETCH(bool, holdsLink);
        QCOMPARE(session.holdsLink(), holdsLink);
    }

    // Exactly kMaxTextLength characters is accepted and one more is refused, so the limit is
    // inclusive, and the message names the offending key.
    void refusesTextsLongerThanAPersonTypes()
    {
        QJsonObject json = Session::unlinked(QString(Session::kMaxTextLength, QLatin1Char('p'))).toJson();
        QVERIFY(Session::fromJson(json).ok);
        json.insert(QStringLiteral("twitch_channel"), QString(Session::kMaxTextLength + 1, QLatin1Char('c')));
        const Result<Session> refused = Session::fromJson(json);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, QStringLiteral("`twitch_channel` is longer than 8192 characters"));

        // A file edited by hand is held to the same rule.
        Session tooLong = Session::unlinked(QStringLiteral("pw"));
        // platform is an optional field, and the length rule applies to it through the file text
        // path as well.
        tooLong.platform = QString(Session::kMaxTextLength + 1, QLatin1Char('k'));
        QCOMPARE(Session::fromFileText(tooLong.toFileText()).error,
            QStringLiteral("`platform` is longer than 8192 characters"));
    }
};

// The codec needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
