#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// Keeps one running copy per user: an exclusive fcntl write lock on a file
// held for the life of the process. A copy that cannot take it asks the holder,
// over a user-only local socket, to bring its window forward, then quits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock file "instance.lock"; it is created when missing.
    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder(); // "Quaylet" in the user's data folder

    // True when this process now holds the lock (and listens for activation
    // requests). Every failure (folder, file or lock) answers false.
    bool acquire();
    bool holdsLock() const { return lockFd_ >= 0; }

    // Asks the copy holding the lock to show its window; true when it answered.
    bool activateRunningInstance(int timeoutMs = 1000) const;

    QString lockFilePath() const;
    QString serverName() const;

signals:
    void activationRequested();

private:
    QString folder_;
    int lockFd_ = -1;
    QLocalServer *server_ = nullptr;
};

} // namespace platform
