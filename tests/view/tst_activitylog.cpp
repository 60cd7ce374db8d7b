// The activity log as the view reads it: a list model of the newest ten entries, oldest first,
// with the text and the type of each, that tells its views about every change it makes.

#include "controller/activitylog.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList texts(const ActivityLog &log)
{
    QStringList out;
    for (int row = 0; row < log.rowCount(); ++row)
        out << log.data(log.index(row), ActivityLog::TextRole).toString();
    return out;
}

} // namespace

class TestActivityLog : public QObject
{
    Q_OBJECT

private slots:
    void rolesAndTypes_data()
    {
        QTest::addColumn<Activity::Kind>("kind");
        QTest::newRow("info") << Activity::Kind::Info;
        QTest::newRow("success") << Activity::Kind::Success;
        QTest::newRow("error") << Activity::Kind::Error;
        QTest::newRow("incoming") << Activity::Kind::Incoming;
    }

    // The view reads an entry's text as typed and its kind as the enum value it compares with.
    void rolesAndTypes()
    {
        QFETCH(Activity::Kind, kind);

        ActivityLog log;
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
        log.addEntry(QStringLiteral("<b>as typed</b> & kept"), kind);
        QCOMPARE(log.rowCount(), 1);
        const QModelIndex index = log.index(0);
        QCOMPARE(log.data(index, ActivityLog::TextRole).toString(), QStringLiteral("<b>as typed</b> & kept"));
        QCOMPARE(log.data(index, ActivityLog::TypeRole).toInt(), int(kind));
        QCOMPARE(log.entries().first().type, kind);
        const auto roles = log.roleNames();
        QCOMPARE(roles.value(ActivityLog::TextRole), QByteArray("text"));
        QCOMPARE(roles.value(ActivityLog::TypeRole), QByteArray("type"));
    }

    // Eleven entries in a row leave the newest ten; the view hears of each row that goes and comes.
    void keepsTheNewestTen()
    {
        ActivityLog log;
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&log, &QAbstractItemModel::rowsRemoved);
        QSignalSpy count(&log, &ActivityLog::countChanged);

        QStringList expected;
        for (int i = 1; i <= 10; ++i) {
            log.addEntry(QStringLiteral("entry %1").arg(i));
            expected << QStringLiteral("entry %1").arg(i);
        }
        QCOMPARE(texts(log), expected);
        QCOMPARE(count.size(), 10);
        QCOMPARE(removed.size(), 0);

        log.addEntry(QStringLiteral("entry 11"), Activity::Kind::Success);
        expected.removeFirst();
        expected << QStringLiteral("entry 11");
        QCOMPARE(texts(log), expected);
        QCOMPARE(log.count(), 10);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.last().at(1).toInt(), 0);
        QCOMPARE(removed.last().at(2).toInt(), 0);
        QCOMPARE(inserted.last().at(1).toInt(), 9);
        // The number of lines did not change, so the count says nothing.
        QCOMPARE(count.size(), 10);
        QCOMPARE(log.data(log.index(9), ActivityLog::TypeRole).toInt(), int(Activity::Kind::Success));
    }

    void clearEmptiesOnce()
    {
        ActivityLog log;
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&log, &QAbstractItemModel::modelReset);
        QSignalSpy count(&log, &ActivityLog::countChanged);
        log.clear();
        QCOMPARE(reset.size(), 0);
        log.addEntry(QStringLiteral("one"));
        log.addEntry(QStringLiteral("two"), Activity::Kind::Error);
        log.clear();
        QCOMPARE(log.rowCount(), 0);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(count.size(), 3);
        QVERIFY(!log.data(log.index(0), ActivityLog::TextRole).isValid());
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
