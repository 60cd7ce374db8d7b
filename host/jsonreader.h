#pragma once

#include "host/result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// Where something was found in a text: line and column counted from 1, the column in
// characters rather than bytes.
struct JsonPosition
{
    int line = 1;
    qsizetype column = 1;

    // "<problem> at line L column C", the form every reading failure takes.
    QString describe(const QString &problem) const;
};

// One member of the object read, with the position of its value, so that a caller checking
// the value's type can say where the offending value stands.
struct JsonMember
{
    QString key;
    QJsonValue value;
    JsonPosition position;
};

struct JsonObjectText
{
    QList<JsonMember> members; // in the order of the text
    JsonPosition end; // the closing brace
};

// A strict reader for a JSON object that comes from outside the program (a file a user may
// have edited). QJsonDocument cannot serve: it silently keeps the last of two equal keys,
// reports byte offsets rather than line and column, and accepts text that is not UTF-8. This
// reader refuses text that is not UTF-8, a key given twice in any object, nesting deeper than
// a stack can safely follow, and anything but whitespace after the object.
class JsonReader
{
public:
    static Result<JsonObjectText> readObject(const QByteArray &utf8);

    // Values nested inside the object may be this deep and no deeper.
    static constexpr int kMaxDepth = 128;
};
