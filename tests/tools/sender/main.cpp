// Harness: sends files or folders to one receiver and prints progress lines and
// the outcome, for end-to-end tests and benchmarks.
//
//   sender [--identity JSON|@file] [--host H]... [--port P] [--fingerprint F]
//          [--name SENDER] [--state DIR] [--no-checksum] [--quiet]
//          [--each] [--exit-after BYTES] [--timings] PATH...
//
// --each sends every file in a call of its own (a session, a status read and
// an upload over a fresh connection each); --exit-after ends the process at
// once, as a crash would, when the batch has reached BYTES; --timings prints,
// quiet or not, one line per confirmed file: "timing <ms since the send began>
// <ms from handing over its last byte to the receiver's answer> <name>", and
// once, as the first file's upload is about to be asked for (its hash, the
// session's opening and the status read done), "prepared <ms since the send
// began>".
//
// Lines on stdout: "progress <batchBytes> <batchTotal> <filesDone> <fileCount>
// <fileSent> <fileSize> <fileName>" (at most one per percent of the batch, plus
// the first and last report of every file), "delivered <relative path or name>"
// when the receiver has confirmed a file, then "sent <files> <bytes> in
// <milliseconds> ms" or "failed: <message>" (exit 1). The time is that of the
// send alone, as a running application sees it: from the call to its end,
// without starting this program or listing the files.
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/upload_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/tools/identity_argument.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace quaylet;

namespace {

struct Options {
    std::optional<QrPeer> peer;
    QStringList hosts;
    int port = 42443;
    QString fingerprint;
    QString senderName = QStringLiteral("Sender harness");
    QString stateDir;
    bool verifyChecksum = true;
    bool quiet = false;
    bool each = false;
    bool timings = false;
    qint64 exitAfter = -1;
    QStringList paths;
};

[[noreturn]] void usage(const QString &problem) {
    fprintf(stderr, "sender: %s\n", qPrintable(problem));
    fprintf(stderr, "usage: sender [--identity JSON|@file] [--host H]... [--port P] [--fingerprint F]\n"
                    "              [--name SENDER] [--state DIR] [--no-checksum] [--quiet]\n"
                    "              [--each] [--exit-after BYTES] [--timings] PATH...\n");
    exit(2);
}

Options parseArguments(const QStringList &arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) usage(argument + QStringLiteral(" needs a value"));
            return arguments[++i];
        };
        if (argument == QLatin1String("--identity")) {
            try {
                options.peer = identityArgument(value());
            } catch (const platform::QuayletError &error) {
                usage(error.message());
            }
        } else if (argument == QLatin1String("--host")) {
            options.hosts.append(value());
        } else if (argument == QLatin1String("--port")) {
            options.port = value().toInt();
        } else if (argument == QLatin1String("--fingerprint")) {
            options.fingerprint = value();
        } else if (argument == QLatin1String("--name")) {
            options.senderName = value();
        } else if (argument == QLatin1String("--state")) {
            options.stateDir = value();
        } else if (argument == QLatin1String("--no-checksum")) {
            options.verifyChecksum = false;
        } else if (argument == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (argument == QLatin1String("--each")) {
            options.each = true;
        } else if (argument == QLatin1String("--timings")) {
            options.timings = true;
        } else if (argument == QLatin1String("--exit-after")) {
            options.exitAfter = value().toLongLong();
        } else if (argument.startsWith(QLatin1String("--"))) {
            usage(QStringLiteral("unknown option ") + argument);
        } else {
            options.paths.append(argument);
        }
    }
    if (!options.peer) {
        if (options.hosts.isEmpty() || options.fingerprint.isEmpty()) usage(QStringLiteral("give --identity or --host and --fingerprint"));
        options.peer = QrPeer(QStringLiteral("harness-peer"), QStringLiteral("Receiver"), QStringLiteral("linux"),
                              options.hosts.first(), options.fingerprint, options.hosts, options.port,
                              detail::identityExpiry());
    }
    if (options.paths.isEmpty()) usage(QStringLiteral("nothing to send"));
    return options;
}

UploadFile describe(const QFileInfo &info, std::optional<QString> relativePath) {
    static QMimeDatabase mimeTypes;
    UploadFile file;
    // The same file keeps its id from one run to the next, so sending it again
    // continues the receiver's row for it, as a retry within one run does.
    file.fileId = QUuid::createUuidV5(QUuid(), info.absoluteFilePath()).toString(QUuid::WithoutBraces);
    file.fileName = info.fileName();
    file.mimeType = mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
    file.sizeBytes = info.size();
    file.path = info.absoluteFilePath();
    file.relativePath = std::move(relativePath);
    file.modifiedMilliseconds = info.lastModified().toMSecsSinceEpoch();
    return file;
}

QList<UploadFile> collect(const QStringList &paths) {
    QList<UploadFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir root(info.absoluteFilePath());
            QDirIterator it(root.path(), QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
            QStringList inFolder;
            while (it.hasNext()) inFolder.append(root.relativeFilePath(it.next()));
            inFolder.sort();
            for (const QString &relative : inFolder) {
                files.append(describe(QFileInfo(root.filePath(relative)), info.fileName() + QLatin1Char('/') + relative));
            }
        } else if (info.isFile()) {
            files.append(describe(info, std::nullopt));
        } else {
            usage(QStringLiteral("not a file or folder: ") + path);
        }
    }
    return files;
}

QCoro::Task<int> run(Options options) {
    const QString stateDir = options.stateDir.isEmpty() ? QDir::currentPath() : options.stateDir;
    QDir().mkpath(stateDir);
    platform::SqlitePreferences preferences(stateDir + QStringLiteral("/sender-preferences.sqlite"));
    TransferContext context;
    context.preferences = &preferences;
    context.clock = &platform::systemClock();

    const QList<UploadFile> files = collect(options.paths);
    QTextStream out(stdout);
    qint64 lastPercent = -1;
    bool fileEnded = true; // the next report is the first of a file
    QElapsedTimer sending;
    qint64 lastByteNs = -1; // when the current file's last byte was handed over
    bool prepared = false;
    auto onProgress = [&](const UploadProgress &p) {
        if (options.exitAfter >= 0 && p.batchBytes >= options.exitAfter) std::_Exit(3);
        if (options.timings && !std::exchange(prepared, true)) {
            out << "prepared " << QString::number(double(sending.nsecsElapsed()) / 1e6, 'f', 1) << Qt::endl;
        }
        if (p.fileSent < p.fileSize) lastByteNs = -1;
        else if (lastByteNs < 0) lastByteNs = sending.nsecsElapsed();
        if (options.quiet) return;
        const qint64 percent = p.batchTotal > 0 ? p.batchBytes * 100 / p.batchTotal : 100;
        const bool ends = p.fileSent == p.fileSize;
        if (percent == lastPercent && !fileEnded && !ends) return;
        lastPercent = percent;
        fileEnded = ends;
        out << "progress " << p.batchBytes << ' ' << p.batchTotal << ' ' << p.filesDone << ' ' << p.fileCount << ' '
            << p.fileSent << ' ' << p.fileSize << ' ' << p.fileName << Qt::endl;
    };
    auto onDelivered = [&](const UploadFile &done) {
        const QString name = done.relativePath.value_or(done.fileName);
        if (options.timings) {
            const qint64 now = sending.nsecsElapsed();
            const qint64 answeredNs = lastByteNs < 0 ? 0 : now - lastByteNs;
            out << "timing " << QString::number(double(now) / 1e6, 'f', 1) << ' '
                << QString::number(double(answeredNs) / 1e6, 'f', 1) << ' ' << name << Qt::endl;
        }
        lastByteNs = -1;
        if (!options.quiet) out << "delivered " << name << Qt::endl;
    };
    sending.start();
    try {
        if (options.each) {
            for (const UploadFile &file : files) {
                const QList<UploadFile> one{file}; // GCC 12 cannot build the list inside co_await
                co_await uploadFiles(context, one, options.senderName, onProgress, *options.peer, options.verifyChecksum,
                                    onDelivered);
            }
        } else {
            co_await uploadFiles(context, files, options.senderName, onProgress, *options.peer, options.verifyChecksum,
                                onDelivered);
        }
    } catch (const std::exception &error) {
        out << "failed: " << platform::describeError(error) << Qt::endl;
        co_return 1;
    }
    qint64 bytes = 0;
    for (const UploadFile &file : files) bytes += file.sizeBytes;
    const double milliseconds = double(sending.nsecsElapsed()) / 1e6;
    out << "sent " << files.size() << ' ' << bytes << " in " << QString::number(milliseconds, 'f', 1) << " ms" << Qt::endl;
    co_return 0;
}

QCoro::Task<void> runAndQuit(Options options) {
    const int code = co_await run(std::move(options));
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Options options = parseArguments(app.arguments());
    QTimer::singleShot(0, &app, [options] { runAndQuit(options); });
    return app.exec();
}
