/*
 * Holds the entries in a list shown as a flat list model. addEntry() trims from the front before
 * appending, and clear() resets everything, with countChanged following real changes.
 */
#include "controller/activitylog.h"

ActivityLog::ActivityLog(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ActivityLog::addEntry(const QString &text, Activity::Kind type)
{
    LogEntry entry{text, type};
    const int oldCount = count();
    if (m_entries.size() >= Capacity) {
        // Drops just enough to leave room for one: with 10 held and Capacity 10, drop is 1, so row
        // 0 goes and the new entry becomes row 9.
        const int drop = int(m_entries.size()) - (Capacity - 1);
        beginRemoveRows({}, 0, drop - 1);
        m_entries.remove(0, drop);
        endRemoveRows();
    }
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
    // At capacity one row leaves and one arrives, so the count stays the same and no signal goes.
    if (count() != oldCount)
        emit countChanged();
    emit entryAdded(entry);
}

void ActivityLog::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    emit countChanged();
}

int ActivityLog::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ActivityLog::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of other models, child indexes and rows past the end.
    if (!index.isValid() || index.model() != this || index.parent().isValid() || index.row() >= count())
        return {};
    const LogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case TypeRole:
        return int(entry.type);
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityLog::roleNames() const
{
    return {{TextRole, QByteArrayLiteral("text")}, {TypeRole, QByteArrayLiteral("type")}};
}
