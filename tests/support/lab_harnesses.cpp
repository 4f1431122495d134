/*
 * Drives processes inside the network namespaces of a NetnsLab and reads their line output.
 * startReceivers starts one receiver per namespace, each with its own state folder, and then reads
 * each one's third output line as its identity. runSweeper runs a sweeper in the hub namespace,
 * once per call, with one --address per hub address. It waits for the sweeper to exit and parses
 * its found, probed and elapsed_ms lines into a SweepRun.
 */
#include "tests/support/lab_harnesses.h"

#include <QDir>

namespace testsupport {

namespace {

// Bounds each wait for receiver output and the wait for the sweeper to finish, at 60 seconds.
constexpr int startupLimitMs = 60'000;

QString outputOf(QProcess &process) {
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromLocal8Bit(process.readAllStandardError());
}

} // namespace

std::optional<QStringList> startReceivers(NetnsLab &lab, const QString &program, const QString &stateFolder,
                                          const QStringList &namespaces, QString *error) {
    std::vector<QProcess *> receivers;
    for (const QString &netns : namespaces) {
        // Each namespace gets a state folder named after it, with a received subfolder created
        // before the receiver starts.
        const QString state = QDir(stateFolder).filePath(netns);
        QDir().mkpath(state + QStringLiteral("/received"));
        receivers.push_back(&lab.start(netns, program,
                                       {QStringLiteral("--port"), QStringLiteral("42443"), QStringLiteral("--listen"), QStringLiteral("0.0.0.0"),
                                        QStringLiteral("--received"), state + QStringLiteral("/received"), QStringLiteral("--preferences"), state}));
    }
    // They prepare their identities in parallel; the third line is the identity.
    QStringList identities;
    // The receivers are all started before any is read, so their startup work overlaps, and then
    // they are read in order.
    for (qsizetype i = 0; i < namespaces.size(); ++i) {
        QProcess &receiver = *receivers[i];
        QByteArray out;
        while (out.count('\n') < 3 && receiver.waitForReadyRead(startupLimitMs)) out += receiver.readAllStandardOutput();
        const QByteArray line = out.split('\n').value(2).trimmed();
        // The first receiver without an identity line ends the whole call with nullopt, and error
        // holds its output.
        if (!line.startsWith("identity ")) {
            *error = QStringLiteral("the receiver in ") + namespaces[i] + QStringLiteral(" did not start: ") + QString::fromUtf8(out) +
                     outputOf(receiver);
            return std::nullopt;
        }
        // mid(9) drops the 9-character "identity " prefix and keeps the rest of the line.
        identities.append(QString::fromUtf8(line.mid(9)));
    }
    return identities;
}

SweepRun runSweeper(NetnsLab &lab, const QString &program, const QStringList &hubAddresses, const QStringList &environment) {
    QStringList arguments;
    for (const QString &address : hubAddresses) arguments << QStringLiteral("--address") << address;
    QProcess &sweeper = lab.start(lab.hubNamespace(), program, arguments, environment);
    SweepRun run;
    if (!sweeper.waitForFinished(startupLimitMs) || sweeper.exitStatus() != QProcess::NormalExit || sweeper.exitCode() != 0) {
        run.error = QStringLiteral("the sweeper failed: ") + outputOf(sweeper);
        return run;
    }
    for (const QString &line : QString::fromUtf8(sweeper.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // section(' ', 1) keeps everything after the first space, so "probed 12" gives "12".
        const QString value = line.section(QLatin1Char(' '), 1);
        if (line.startsWith(QLatin1String("found "))) run.found.append(value);
        else if (line.startsWith(QLatin1String("probed "))) run.probed = value.toInt();
        else if (line.startsWith(QLatin1String("elapsed_ms "))) run.elapsedMs = value.toDouble();
    }
    // A run is reported as failed if probed or elapsedMs is still below zero after all lines are
    // read.
    if (run.probed < 0 || run.elapsedMs < 0) run.error = QStringLiteral("the sweeper printed no figures");
    return run;
}

} // namespace testsupport
