// The fake OBS, cloud and chat server for the memory benchmark's connected case, in a process of
// its own: prints "<obs url> <cloud base url> <chat url>" and serves until it is killed.

#include "fakepeers.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return serveFakePeers();
}
