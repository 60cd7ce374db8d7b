// OBS's own settings files, as OBS 29 (global.ini) and OBS 30 (config.json) write them. Each input
// is read as both; a password taken from the input, written as OBS writes it, reads back as itself.
#include "common.h"

#include "host/obssettings.h"
#include "tests/support/obsini.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void checkRead(const std::optional<ObsWebSocketSettings> &settings, const QString &problem)
{
    if (!settings) {
        FUZZ_CHECK(!problem.isEmpty());
        return;
    }
    FUZZ_CHECK(settings->port >= 1 && settings->port <= 65535);
    // Without authentication no password is handed on, whatever the file holds.
    if (!settings->authRequired)
        FUZZ_CHECK(settings->password.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kestrapFuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);

    QString problem;
    checkRead(ObsSettingsFiles::fromGlobalIni(bytes, &problem), problem);
    problem.clear();
    checkRead(ObsSettingsFiles::fromConfigJson(bytes, &problem), problem);

    // The input as a password (any text once decoded; the byte order mark is left out, as a
    // leading one would be read past at the start of the file only).
    const QString password = QString::fromUtf8(bytes);
    const QByteArray ini = "[General]\nName=x\n\n[OBSWebSocket]\nServerEnabled=true\nServerPort=4455\n"
                           "AuthRequired=true\nServerPassword="
        + obsIniEscaped(password) + "\n";
    const std::optional<ObsWebSocketSettings> fromIni = ObsSettingsFiles::fromGlobalIni(ini);
    FUZZ_CHECK(fromIni && fromIni->password == password);

    QJsonObject config{{QStringLiteral("server_enabled"), true}, {QStringLiteral("server_port"), 4455},
        {QStringLiteral("auth_required"), true}, {QStringLiteral("server_password"), password}};
    const std::optional<ObsWebSocketSettings> fromJson =
        ObsSettingsFiles::fromConfigJson(QJsonDocument(config).toJson(QJsonDocument::Indented));
    FUZZ_CHECK(fromJson && fromJson->password == password);
    return 0;
}
