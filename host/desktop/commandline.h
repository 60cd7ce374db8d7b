#pragma once

#include <QString>
#include <QStringList>

// The program's own options. They are read before the application object exists, so --help and
// --version work where no display can be opened. The texts are translated when a translator is
// installed at the time of parse() or helpText(). Qt's own options (-platform, -display, ...) are
// passed through to Qt untouched.
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    bool hidden = false; // start in the tray (autostart)
    QString error; // one line, when action is Fail

    static CommandLine parse(const QStringList &arguments); // arguments without the program name
    static QString helpText(const QString &program, const QString &displayName);
    // The line printed for a command line that cannot be understood, without its newline.
    QString failureText(const QString &program) const;
};

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageExitCode = 2;
