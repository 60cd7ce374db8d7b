#pragma once

// The three fake peers (OBS, cloud service, chat server) as a process of their own, for programs
// that measure the front end alone: prints "<obs url> <cloud base url> <chat url>" on one line and
// serves until it is killed. Needs a running Q(Core|Gui)Application.

#include "fakechatserver.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"

#include <QCoreApplication>

#include <cstdio>

inline int serveFakePeers()
{
    FakeObsServer obs;
    obs.setPassword(QStringLiteral("bench"));
    FakeCloudServer cloud;
    FakeChatServer chat;
    if (!obs.listen() || !cloud.listen() || !chat.listen())
        return 2;
    std::printf("%s %s %s\n", qPrintable(obs.url().toString()), qPrintable(cloud.baseUrl().toString()),
        qPrintable(chat.url().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
