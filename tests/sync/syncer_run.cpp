/*
 * Helpers for driving the sync harness as a child process. treeDigest hashes every file under a
 * folder by relative path. SyncerRun starts the program when constructed and collects its standard
 * output into lines through readUntil, which waitForExit and killNow also use to drain output.
 * keysOf then filters those lines, and the destructor kills a harness that is still running.
 */
#include "syncer_run.h"

#include "platform/file_hash.h"
#include "tests/support/test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <csignal>

namespace synctest {

QHash<QString, QString> treeDigest(const QString &root) {
    QHash<QString, QString> digests;
    const QDir base(root);
    // Hidden files are included, and folders themselves get no entry.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        digests.insert(base.relativeFilePath(path), testsupport::run(platform::sha256OfFile(path)));
    }
    return digests;
}

SyncerRun::SyncerRun(const QString &program, const QStringList &arguments) {
    // Standard error stays apart from the parsed lines and is read only through errors().
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program, arguments);
}

SyncerRun::~SyncerRun() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30'000);
    }
}

bool SyncerRun::readUntil(const std::function<bool(const QString &)> &stop) {
    QDeadlineTimer guard(std::chrono::minutes(2)); // only against a hang
    for (;;) {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            lines.append(line);
            if (stop && stop(line)) return true;
        }
        if (process_.state() == QProcess::NotRunning || guard.hasExpired()) return false;
        // With no data for a second and the process gone, waitForFinished lets QProcess take its
        // last output; the next turn of the loop reads those lines before returning false.
        if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning) {
            process_.waitForFinished();
        }
    }
}

int SyncerRun::waitForExit() {
    readUntil({});
    process_.waitForFinished(60'000);
    // A crash gives -1 whatever exit code was reported.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void SyncerRun::signal(int number) { ::kill(pid_t(process_.processId()), number); }

void SyncerRun::killNow() {
    process_.kill();
    process_.waitForFinished(30'000);
    readUntil({}); // what it printed before it died
}

QString SyncerRun::errors() { return QString::fromUtf8(process_.readAllStandardError()); }

QStringList SyncerRun::keysOf(const QString &kind) const {
    const QString prefix = kind + QLatin1Char(' ');
    QStringList keys;
    for (const QString &line : lines) {
        if (line.startsWith(prefix)) keys.append(line.mid(prefix.size()));
    }
    return keys;
}

} // namespace synctest
