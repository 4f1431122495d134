#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// Keeps one running copy per user: an exclusive fcntl write lock on a file
// held for the life of the process. A copy that cannot take it asks the holder,
// over an owner-only local socket in the user's runtime folder, to bring its
// window forward, then quits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock file "instance.lock"; it is created when missing.
    // `socketFolder` holds the activation socket.
    explicit SingleInstance(QString folder, QString socketFolder = defaultSocketFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();       // "Quaylet" in the user's data folder
    static QString defaultSocketFolder(); // $XDG_RUNTIME_DIR, owner-only

    // True when this process now holds the lock (and listens for activation
    // requests). Every failure (folder, file or lock) answers false, and
    // lockFailure() says what it was.
    bool acquire();
    bool holdsLock() const { return lockFd_ >= 0; }
    const QString &lockFailure() const { return lockFailure_; }

    // Asks the copy holding the lock to show its window, handing on the
    // activation token this copy was started with (Wayland raises a window
    // only with one); true when it answered.
    bool activateRunningInstance(const QString &activationToken = {}, int timeoutMs = 1000) const;

    QString lockFilePath() const;
    QString serverName() const; // the socket's full path

    // What of an activation token from another process is used: printable
    // ASCII without blanks, at most 512 characters; anything else is dropped.
    static QString acceptedActivationToken(const QByteArray &token);

signals:
    // `activationToken` is empty when the later copy had none.
    void activationRequested(const QString &activationToken);

private:
    void listen();

    QString folder_;
    QString socketFolder_;
    int lockFd_ = -1;
    QString lockFailure_;
    QLocalServer *server_ = nullptr;
};

} // namespace platform
