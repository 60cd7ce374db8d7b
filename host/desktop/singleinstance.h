#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

// One running copy per user. The first copy holds a lock file and listens on a local socket in
// the user's runtime folder; a later copy finds the lock taken, hands its arguments over the
// socket and ends. A lock left behind by a killed copy is recognised by its dead process id and
// taken over. Before the program restarts itself into an update it calls release(), so the new
// process it then starts finds the lock free and becomes the running copy.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // key: the application identifier; folder: where the lock and socket live (empty: the
    // per-user runtime folder).
    explicit SingleInstance(QString key, QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Role { Primary, Secondary, Failed };

    // Takes the lock, or hands arguments to the running copy. Waits at most timeoutMs for a copy
    // that holds the lock but does not answer yet (it may be starting or ending). Runs before the
    // application object exists, so a later copy needs no display to hand over.
    Role claim(const QStringList &arguments, int timeoutMs = 10000);

    // The running copy starts answering later copies; needs the application's event loop.
    bool startListening();

    // Why claim() failed, one line.
    QString errorText() const { return m_error; }

    // Stops answering and lets the lock go; a process started after this becomes the running copy.
    void release();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later copy started with these arguments (without the program name).
    void activationRequested(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments, int timeoutMs) const;

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_error;
};
