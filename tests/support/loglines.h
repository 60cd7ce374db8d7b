#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

// The lines one logging category writes at one level (what the log file receives), while it
// lives. Every message still goes on to the handler before it.
class LogLines
{
public:
    explicit LogLines(const char *category, QtMsgType type = QtInfoMsg)
        : m_category(category)
        , m_type(type)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&collect);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList lines;

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogLines *self = s_current) {
            if (type == self->m_type && self->m_category == context.category)
                self->lines.append(message);
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }

    static inline LogLines *s_current = nullptr;
    QByteArray m_category;
    QtMsgType m_type;
    QtMessageHandler m_previous = nullptr;
};
