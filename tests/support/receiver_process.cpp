/*
 * Finds harness programs in the build tree and drives a receiver harness child by reading its
 * standard output. start waits for three whole lines, parses them, and keeps any further output in
 * pending_. readLines splits pending_ into lines and collects the announcement lines;
 * waitForAnnouncements repeats that while the caller's event loop keeps running.
 */
#include "tests/support/receiver_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>

namespace testsupport {

// Searches subfolders too and gives the first executable file of that name.
QString toolProgram(const QString &name) {
    QDirIterator it(QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools"), {name}, QDir::Files | QDir::Executable,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QString receiverProgram() { return toolProgram(QStringLiteral("receiver")); }

bool ReceiverProcess::start(const QString &program, const QString &received, const QString &state,
                            const QStringList &extra) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--received"), received,
                                       QStringLiteral("--preferences"), state, QStringLiteral("--listen"),
                                       QStringLiteral("127.0.0.1")} +
                               extra);
    if (!process.waitForStarted(30'000)) return false;
    QByteArray out;
    // Reads until three newlines came, waiting up to 60 seconds for each read.
    while (out.count('\n') < 3) {
        if (!process.waitForReadyRead(60'000)) return false;
        out += process.readAllStandardOutput();
    }
    QList<QByteArray> lines = out.split('\n');
    fingerprint = QString::fromLatin1(lines[0].trimmed());
    // "port 40123" gives 40123.
    port = lines[1].trimmed().mid(5).toInt();
    identity = QString::fromUtf8(lines[2].trimmed().mid(9));
    // Whatever came after the first three lines is announcements already.
    for (int i = 0; i < 3; ++i) lines.removeFirst();
    pending_ = lines.join('\n');
    readLines();
    // Counts as started only with a positive port and a 64-character fingerprint.
    return port > 0 && fingerprint.size() == 64;
}

void ReceiverProcess::readLines() {
    pending_ += process.readAllStandardOutput();
    qsizetype end;
    // An unfinished last line stays in pending_ until its newline arrives.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (line.startsWith("announcement ")) announcements << QString::fromUtf8(line.mid(13));
    }
}

bool ReceiverProcess::waitForAnnouncements(int count, std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    readLines();
    while (announcements.size() < count && !deadline.hasExpired()) {
        // The caller's own event loop keeps running, so calls this process
        // makes to the harness get on.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // At most 20 ms per round, so the deadline is checked often.
        process.waitForReadyRead(20);
        readLines();
    }
    return announcements.size() >= count;
}

void ReceiverProcess::stop() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(30'000);
    }
}

ReceiverProcess::~ReceiverProcess() { stop(); }

} // namespace testsupport
