// The floor of the chat benchmark: the least a program can do to turn a chat command into an OBS
// request on this machine, with none of Kestrap Link's code.
//
//   bench_chat_floor <chat port> <obs port> <channel>
//
// One QWebSocket to the fake chat server and one to the fake OBS, on one Qt event loop, like the
// listener's. It identifies to OBS, joins the channel, and for every chat frame that holds a
// command (a plain substring test, no parsing of tags or IRC) writes one fixed, valid
// SetCurrentProgramScene request. What it costs end to end is the two hand-offs between
// processes (chat server -> this process, this process -> OBS) and Qt's socket code, which the
// listener pays too; what the listener takes above it is its own.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: bench_chat_floor <chat port> <obs port> <channel>\n", stderr);
        return 2;
    }
    const QString chatPort = args[1];
    const QString obsPort = args[2];
    const QString channel = args[3];

    // The benchmark's commands name one of a few scenes; a fixed one is enough for the peer to
    // do the same work for every command.
    const QString marker = QStringLiteral("#KestrapLink_Cmd: SceneSwitch: ");
    const QString request = QStringLiteral(
        R"({"op":6,"d":{"requestType":"SetCurrentProgramScene","requestId":"floor","requestData":{"sceneName":"Bench 0"}}})");

    QWebSocket obs;
    QWebSocket chat;

    QObject::connect(&chat, &QWebSocket::connected, &app, [&] {
        // The fake chat server tells this connection from the listener's by the nick.
        chat.sendTextMessage(QStringLiteral("NICK kestrapfloor"));
        chat.sendTextMessage(QStringLiteral("JOIN #") + channel);
    });
    QObject::connect(&chat, &QWebSocket::textMessageReceived, &app, [&](const QString &frame) {
        if (frame.contains(marker))
            obs.sendTextMessage(request);
    });
    // The benchmark ends by closing its servers; so does this peer.
    QObject::connect(&chat, &QWebSocket::disconnected, &app, [&] { app.exit(0); });
    QObject::connect(&obs, &QWebSocket::disconnected, &app, [&] { app.exit(0); });

    bool identified = false;
    QObject::connect(&obs, &QWebSocket::textMessageReceived, &app, [&](const QString &text) {
        // Hello (op 0) asks for Identify; Identified (op 2) opens the chat side. After that the
        // answers (op 7) and events are read and dropped unparsed, as cheaply as a client can.
        if (identified)
            return;
        const int op = QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String("op")).toInt(-1);
        if (op == 0) {
            obs.sendTextMessage(QStringLiteral(R"({"op":1,"d":{"rpcVersion":1}})"));
        } else if (op == 2) {
            identified = true;
            chat.open(QUrl(QStringLiteral("ws://127.0.0.1:") + chatPort));
        }
    });

    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QStringLiteral("obswebsocket.json")});
    obs.open(QNetworkRequest(QUrl(QStringLiteral("ws://127.0.0.1:") + obsPort)), options);
    return app.exec();
}
