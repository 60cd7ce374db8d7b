// The stored Session as the controller's state builds it: the two shapes, what counts as a
// Session to restore, and a failing storage.

#include "controller/sessionkeeper.h"
#include "memorysessionstorage.h"

#include <QTest>

namespace {
// A LinkState with every part filled in, pairing code and credentials included, so each row can
// show which parts a shape keeps and which it drops.
SessionKeeper::LinkState linkedState()
{
    return {QStringLiteral("obs-secret"), QStringLiteral("123456"), QStringLiteral("mychannel"),
        LinkCredentials{QStringLiteral("srv-1"), QStringLiteral("tok-1")}, QStringLiteral("kick")};
}
} // namespace

// Every slot builds its own MemorySessionStorage and a SessionKeeper over it, then checks the
// storage's recorded fields (saves, stored, clears) directly instead of asking the keeper.
class TestSessionKeeper : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void restorable_data();
    void restorable();
    void failingStorage();
};

void TestSessionKeeper::shapes_data()
{
    // The shape goes into the table as an int and is cast back to SessionKeeper::Shape in
    // shapes().
    QTest::addColumn<SessionKeeper::LinkState>("state");
    QTest::addColumn<int>("shape");
    QTest::addColumn<Session>("saved");

    using S = SessionKeeper::Shape;
    const SessionKeeper::LinkState linked = linkedState();
    // Linked keeps every part of the state: the credentials' two strings become the fourth and
    // fifth values of the Session, after the channel and before the last string.
    QTest::newRow("linked") << linked << int(S::Linked)
                            << Session{QStringLiteral("obs-secret"), QStringLiteral("123456"),
                                   QStringLiteral("mychannel"), QStringLiteral("srv-1"), QStringLiteral("tok-1"),
                                   QStringLiteral("kick")};
    // Only OBS's password survives an ended link, whatever else the state still held.
    QTest::newRow("unlinked") << linked << int(S::Unlinked)
                              << Session{QStringLiteral("obs-secret"), QString(), QString(), std::nullopt, std::nullopt,
                                     std::nullopt};
    SessionKeeper::LinkState signedIn = linked;
    signedIn.pairingCode.clear(); // a browser sign-in has no setup code
    // An empty pairing code is stored as an empty QString, the same as the unlinked row, while the
    // channel and credentials still come through.
    QTest::newRow("linked by sign-in") << signedIn << int(S::Linked)
                                       << Session{QStringLiteral("obs-secret"), QString(), QStringLiteral("mychannel"),
                                              QStringLiteral("srv-1"), QStringLiteral("tok-1"), QStringLiteral("kick")};
}

void TestSessionKeeper::shapes()
{
    QFETCH(SessionKeeper::LinkState, state);
    QFETCH(int, shape);
    QFETCH(Session, saved);
    MemorySessionStorage storage;
    SessionKeeper keeper(storage);
    // One call to save must report ok and make exactly one write to the storage.
    QVERIFY(keeper.save(state, SessionKeeper::Shape(shape)).ok);
    QCOMPARE(storage.saves.size(), 1);
    // The whole Session must match, and so must its file text; both texts are read with fromUtf8
    // before they are compared.
    QCOMPARE(storage.stored, std::optional(saved));
    QCOMPARE(QString::fromUtf8(storage.stored->toFileText()), QString::fromUtf8(saved.toFileText()));
}

void TestSessionKeeper::restorable_data()
{
    QTest::addColumn<std::optional<Session>>("stored");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("restored");

    // build gives the Session for a state and a shape without touching any storage, so each row
    // starts from the same shapes that shapes() checks.
    const Session linked = SessionKeeper::build(linkedState(), SessionKeeper::Shape::Linked);
    Session noToken = linked;
    noToken.link_token.reset();
    // Only a readable, linked Session that has its token comes back; every other row expects
    // nullopt.
    QTest::newRow("linked") << std::optional(linked) << false << true;
    QTest::newRow("unreadable") << std::optional(linked) << true << false;
    QTest::newRow("nothing stored") << std::optional<Session>() << false << false;
    QTest::newRow("unlinked") << std::optional(SessionKeeper::build(linkedState(), SessionKeeper::Shape::Unlinked))
                              << false << false;
    QTest::newRow("no token") << std::optional(noToken) << false << false;
}

void TestSessionKeeper::restorable()
{
    QFETCH(std::optional<Session>, stored);
    QFETCH(bool, unreadable);
    QFETCH(bool, restored);
    MemorySessionStorage storage;
    storage.stored = stored;
    // The storage still holds a Session in the "unreadable" row, so only the load failure stops
    // the restore.
    if (unreadable)
        storage.loadFailure = QStringLiteral("session.json: unexpected end of data at line 3, column 1");
    SessionKeeper keeper(storage);
    // The expected value is the stored Session when the row restores, and nullopt otherwise.
    QCOMPARE(keeper.restorable(), restored ? stored : std::nullopt);
    QCOMPARE(storage.stored, stored); // an unreadable Session is left where it is
}

void TestSessionKeeper::failingStorage()
{
    MemorySessionStorage storage;
    // This Session is already in the storage, so the final compare shows that neither failed call
    // changed what was kept.
    const Session before = Session::unlinked(QStringLiteral("older"));
    storage.stored = before;
    storage.saveFailure = QStringLiteral("disk full");
    storage.clearFailure = QStringLiteral("permission denied");
    SessionKeeper keeper(storage);
    const Result<void> saved = keeper.save(linkedState(), SessionKeeper::Shape::Linked);
    QVERIFY(!saved.ok);
    // The storage's failure text is passed through unchanged as the save's error.
    QCOMPARE(saved.error, QStringLiteral("disk full"));
    // forget returns nothing to check here; the storage still counts one clear even though that
    // clear fails.
    keeper.forget();
    QCOMPARE(storage.clears, 1);
    QCOMPARE(storage.stored, std::optional(before));
}

QTEST_GUILESS_MAIN(TestSessionKeeper)
#include "tst_sessionkeeper.moc"
