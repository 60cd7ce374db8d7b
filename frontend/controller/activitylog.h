#pragma once

#include "clock/activity.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

struct LogEntry
{
    QString text;
    Activity::Kind type = Activity::Kind::Info;

    bool operator==(const LogEntry &) const = default;
};

// The activity log shown on the "connected" screen: the newest ten entries, oldest first, one row
// each. Entries never change once added, so rows are only ever appended, dropped from the front
// or all removed.
class ActivityLog : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TextRole = Qt::UserRole + 1, TypeRole };
    Q_ENUM(Role)

    static constexpr int Capacity = 10;

    explicit ActivityLog(QObject *parent = nullptr);

    void addEntry(const QString &text, Activity::Kind type = Activity::Kind::Info);
    void clear();

    const QList<LogEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void entryAdded(const LogEntry &entry);

private:
    QList<LogEntry> m_entries;
};
