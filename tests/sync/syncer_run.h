#pragma once

// Starts of the headless sync harness (tests/tools/syncer), read line by line.
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace synctest {

// Relative path -> SHA-256 of every file below `root`.
QHash<QString, QString> treeDigest(const QString &root);

// One start of the sync harness.
class SyncerRun {
public:
    SyncerRun(const QString &program, const QStringList &arguments);
    ~SyncerRun();

    // Reads lines until `stop` holds for one (true) or the harness ended (false).
    bool readUntil(const std::function<bool(const QString &)> &stop);
    // Reads to the end; the exit code, or -1 when the harness crashed.
    int waitForExit();
    void signal(int number);
    void killNow();
    QString errors();

    // What follows "<kind> " on each line of that kind: the key of "upload"
    // and "delivered" lines.
    QStringList keysOf(const QString &kind) const;

    QStringList lines;

private:
    QProcess process_;
};

} // namespace synctest
