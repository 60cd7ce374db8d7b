#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

struct LogEntry
{
    QString text;
    QString type; // "info", "success", "error" or "incoming"

    bool operator==(const LogEntry &) const = default;
};

// The activity log shown on the "connected" screen: the newest ten entries, oldest first.
// Entries never change once added.
class ActivityLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entriesForView NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    static constexpr int Capacity = 10;

    explicit ActivityLog(QObject *parent = nullptr);

    void addLogEntry(const QString &text, const QString &type = QStringLiteral("info"));
    void clear();

    const QList<LogEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    QVariantList entriesForView() const; // [{text, type}, ...]

signals:
    void changed();
    void entryAdded(const LogEntry &entry);

private:
    QList<LogEntry> m_entries;
};
