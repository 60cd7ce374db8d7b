#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQmlIntegration>

struct LogEntry
{
    QString text;
    QString type; // "info", "success", "error" or "incoming"

    bool operator==(const LogEntry &) const = default;
};

// The activity log shown on the "connected" screen: the newest ten entries, oldest first, one row
// each. Entries never change once added, so rows are only ever appended, dropped from the front
// or all removed.
class ActivityLog : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The activity log belongs to the link controller.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum class Type { Info, Success, Error, Incoming };
    Q_ENUM(Type)
    enum Role { TextRole = Qt::UserRole + 1, TypeRole };

    static constexpr int Capacity = 10;

    explicit ActivityLog(QObject *parent = nullptr);

    void addEntry(const QString &text, Type type = Type::Info);
    // The wire form of the type ("info", "success", "error", "incoming"); an empty or unknown
    // name is stored as given and shown as info.
    void addEntry(const QString &text, const QString &type);
    void addLogEntry(const QString &text, const QString &type = QStringLiteral("info")) { addEntry(text, type); }
    void clear();

    const QList<LogEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    static Type typeOf(const QString &name);
    static QString nameOf(Type type);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void entryAdded(const LogEntry &entry);

private:
    QList<LogEntry> m_entries;
};
