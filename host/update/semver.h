#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A semantic version (major.minor.patch, optional pre-release and build metadata). Ordering
// follows semantic-versioning precedence, and then the build metadata, so that two versions that
// differ only in build metadata are not equal.
struct SemVer
{
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
    QStringList build;

    // Strict parse; the error text says what is wrong.
    static std::optional<SemVer> parse(const QString &text, QString *error = nullptr);

    QString toString() const;

    friend int compare(const SemVer &a, const SemVer &b);
    friend bool operator==(const SemVer &a, const SemVer &b) { return compare(a, b) == 0; }
    friend bool operator<(const SemVer &a, const SemVer &b) { return compare(a, b) < 0; }
    friend bool operator>(const SemVer &a, const SemVer &b) { return compare(a, b) > 0; }
};
