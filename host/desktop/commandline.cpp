/*
 * Reads the program's arguments into a CommandLine and builds the texts printed for help and for a
 * command line that cannot be read. parse() walks the arguments once, stops at the first bad one,
 * and lets through any Qt switch it recognises. Help and version are only decided once every
 * argument has been read.
 */
#include "host/desktop/commandline.h"

#include <QCoreApplication>

namespace {

// Options QGuiApplication consumes itself, and whether they take a value. They are let through so
// that the usual Qt switches keep working for this program too.
struct QtOption
{
    const char *name;
    bool takesValue;
};

// Names are stored without dashes; takesValue makes parse() skip the following argument as this
// option's value.
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"name", true},
    {"title", true},
    {"visual", true},
    {"reverse", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"widgetcount", false},
};

// Strips two leading dashes or else one, so "--display" and "-display" both find "display", while
// "---display" leaves "-display" and finds nothing. Returns a pointer into the static table, or
// nullptr when the name is unknown.
const QtOption *qtOption(QString name)
{
    // Qt accepts both -name and --name.
    if (name.startsWith(QLatin1String("--")))
        name = name.mid(2);
    else
        name = name.mid(1);
    for (const QtOption &option : kQtOptions)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Returns a copy of the line marked as failed, so each caller can end parse() at once with the
    // first error.
    auto fail = [&line](const QString &text) {
        line.action = Action::Fail;
        line.error = text;
        return line;
    };
    bool help = false;
    bool version = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (argument == QLatin1String("--hidden")) {
            line.hidden = true;
        } else if (argument.startsWith(QLatin1String("-qmljsdebugger="))) {
            // Qt's QML debugger switch.
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            const QtOption *option = qtOption(argument);
            if (!option)
                return fail(QCoreApplication::translate("CommandLine", "unknown option '%1'").arg(argument));
            if (option->takesValue) {
                // For example, ["-display"] fails here, while ["-display", "-x"] takes "-x" as the
                // value, even though it starts with a dash.
                if (i + 1 >= arguments.size())
                    return fail(QCoreApplication::translate("CommandLine", "option '%1' needs a value").arg(argument));
                ++i;
            }
        } else {
            return fail(QCoreApplication::translate("CommandLine", "unexpected argument '%1'").arg(argument));
        }
    }
    // Help wins over version whatever their order, so "--version --help" shows help.
    if (help)
        line.action = Action::ShowHelp;
    else if (version)
        line.action = Action::ShowVersion;
    return line;
}

QString CommandLine::helpText(const QString &program, const QString &displayName)
{
    return QCoreApplication::translate("CommandLine",
        "Usage: %1 [--hidden]\n"
        "%2 links OBS Studio on this computer with your Kestrap account.\n"
        "\n"
        "Options:\n"
        "  --hidden   start in the tray without showing the window\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Starting it while it already runs brings the running window forward.\n")
        .arg(program, displayName);
}

QString CommandLine::failureText(const QString &program) const
{
    return QCoreApplication::translate("CommandLine", "%1: %2 (see --help)").arg(program, error);
}
