#include "controller/activitylog.h"

ActivityLog::ActivityLog(QObject *parent)
    : QAbstractListModel(parent)
{
}

ActivityLog::Type ActivityLog::typeOf(const QString &name)
{
    if (name == QLatin1String("success"))
        return Type::Success;
    if (name == QLatin1String("error"))
        return Type::Error;
    if (name == QLatin1String("incoming"))
        return Type::Incoming;
    return Type::Info;
}

QString ActivityLog::nameOf(Type type)
{
    switch (type) {
    case Type::Success:
        return QStringLiteral("success");
    case Type::Error:
        return QStringLiteral("error");
    case Type::Incoming:
        return QStringLiteral("incoming");
    case Type::Info:
        break;
    }
    return QStringLiteral("info");
}

void ActivityLog::addEntry(const QString &text, Type type)
{
    addEntry(text, nameOf(type));
}

void ActivityLog::addEntry(const QString &text, const QString &type)
{
    LogEntry entry{text, type.isEmpty() ? QStringLiteral("info") : type};
    const int oldCount = count();
    if (m_entries.size() >= Capacity) {
        const int drop = int(m_entries.size()) - (Capacity - 1);
        beginRemoveRows({}, 0, drop - 1);
        m_entries.remove(0, drop);
        endRemoveRows();
    }
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
    endInsertRows();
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
    if (!index.isValid() || index.model() != this || index.parent().isValid() || index.row() >= count())
        return {};
    const LogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case TypeRole:
        return int(typeOf(entry.type));
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityLog::roleNames() const
{
    return {{TextRole, QByteArrayLiteral("text")}, {TypeRole, QByteArrayLiteral("type")}};
}
