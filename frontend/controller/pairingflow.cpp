#include "controller/pairingflow.h"

#include "host/shell.h"

#include <QCoreApplication>

PairingFlow::PairingFlow(CloudApi &api, Clock &clock, Shell *shell, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_pairing(api, clock)
{
    connect(&m_pairing, &Pairing::signInChanged, this, &PairingFlow::signInChanged);
    connect(&m_pairing, &Pairing::waitingForApproval, this, &PairingFlow::waitingForApproval);
    connect(&m_pairing, &Pairing::browserNotOpened, this, [this](const QString &url, const QString &reason) {
        emit browserNotOpened(browserNotOpenedText(url, reason));
        setApprovalUrl(url);
    });
    connect(&m_pairing, &Pairing::signInChanged, this, [this] {
        if (!m_pairing.signInActive())
            setApprovalUrl(QString());
    });
}

QString PairingFlow::browserNotOpenedText(const QString &url, const QString &reason)
{
    // Translated in the controller's context, where these texts have always been.
    QString text = reason.isEmpty()
        ? QCoreApplication::translate("LinkController", "No browser could be opened for %1").arg(url)
        : reason;
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QLatin1Char(' ')
        + QCoreApplication::translate("LinkController",
            "Open the address by hand in a browser to approve this computer, or cancel and use a setup code "
            "instead.");
}

// Neither road touches this object after its wait, so neither watches a lifetime.
QCoro::Task<PairingResult> PairingFlow::signIn()
{
    Shell *shell = m_shell;
    co_return co_await m_pairing.signIn([shell](const QString &url) -> std::optional<QString> {
        if (!shell)
            return QString();
        const Result<void> opened = shell->openUrl(url);
        if (opened.ok)
            return std::nullopt;
        return opened.error;
    });
}

QCoro::Task<PairingResult> PairingFlow::redeemSetupCode(QString code)
{
    co_return co_await m_pairing.redeemSetupCode(std::move(code));
}

void PairingFlow::setApprovalUrl(const QString &url)
{
    if (m_approvalUrl == url)
        return;
    m_approvalUrl = url;
    emit approvalUrlChanged();
}
