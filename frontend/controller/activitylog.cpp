#include "controller/activitylog.h"

#include <QVariantMap>

ActivityLog::ActivityLog(QObject *parent)
    : QObject(parent)
{
}

void ActivityLog::addLogEntry(const QString &text, const QString &type)
{
    LogEntry entry{text, type.isEmpty() ? QStringLiteral("info") : type};
    if (m_entries.size() >= Capacity)
        m_entries.remove(0, m_entries.size() - (Capacity - 1));
    m_entries.append(entry);
    emit entryAdded(entry);
    emit changed();
}

void ActivityLog::clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    emit changed();
}

QVariantList ActivityLog::entriesForView() const
{
    QVariantList list;
    list.reserve(m_entries.size());
    for (const auto &e : m_entries)
        list.append(QVariantMap{{QStringLiteral("text"), e.text}, {QStringLiteral("type"), e.type}});
    return list;
}
