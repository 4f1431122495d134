// The receiving server alone, for end-to-end tests and benchmarks:
//   receiver --port N --received DIR --preferences DIR [--listen ADDRESS] [--events] [--print-announcements]
//            [--no-flush]
// Prints the certificate fingerprint on its first line, "port N" on the second
// and "identity " followed by its identity JSON on the third, then serves until it is terminated (SIGTERM or SIGINT).
// With --events it also prints one line per progress event of an incoming file:
//   "event <bytesReceived> <totalBytes> <completed 0|1> <id> <fileName>".
// With --print-announcements, every pairing announcement it takes follows as
// a line "announcement " and the JSON object posted. --no-flush never waits for
// the disk (received files may be lost to a power cut): only for benchmarks to
// measure what the flushes cost.
//
//   receiver --list --received DIR --preferences DIR
// prints the received folder's listing instead, one JSON object a line
// ({"relativePath", "size"}), and exits.
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/received_files.h"
#include "app/transfer/transfer_events.h"
#include "app/transfer/transfer_service_io.h"
#include "platform/network_interfaces.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/file_sync.h"
#include "platform/memory_release.h"
#include "platform/preferences.h"
#include "platform/credentials_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

class NoFileSync : public platform::FileSync {
public:
    QCoro::Task<void> syncFile(QString) override { co_return; }
    QCoro::Task<void> syncFolder(QString) override { co_return; }
};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

QCoro::Task<void> serve(quaylet::TransferContext ctx) {
    try {
        // The identity lists loopback only: the harness never looks at the
        // machine's real interfaces.
        platform::FixedNetworkInterfaces interfaces({{QStringLiteral("lo"), QStringLiteral("127.0.0.1")}});
        ctx.interfaces = &interfaces;
        const quaylet::QrPeer peer = co_await quaylet::loadLocalPeer(ctx, QStringLiteral("Receiver harness"));
        std::printf("%s\nport %d\nidentity %s\n", peer.fingerprint().toLatin1().constData(), peer.port(),
                    peer.encoded().toUtf8().constData());
        std::fflush(stdout);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "receiver: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

QCoro::Task<void> list(quaylet::TransferContext ctx) {
    try {
        const QList<quaylet::LocalFile> files = co_await quaylet::listLocalFiles(ctx);
        for (const quaylet::LocalFile &file : files) {
            nlohmann::ordered_json line;
            line["relativePath"] = file.relativePath.toStdString();
            line["size"] = file.size;
            std::printf("%s\n", line.dump().c_str());
        }
        std::fflush(stdout);
        QCoreApplication::exit(0);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "receiver: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

void printEvent(const quaylet::ReceivedTransfer &event) {
    std::printf("event %lld %lld %d %s %s\n", static_cast<long long>(event.bytesReceived),
                static_cast<long long>(event.totalBytes), event.completed ? 1 : 0, event.id.toUtf8().constData(),
                event.fileName.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    // As the app does.
    platform::returnFreedMemoryToTheSystem();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quaylet-receiver"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"), QStringLiteral("42443")});
    parser.addOption({QStringLiteral("received"), QStringLiteral("Received-files folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("preferences"), QStringLiteral("Folder of the preferences store."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("listen"), QStringLiteral("Address to listen on."), QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("events"), QStringLiteral("Print a line per progress event of an incoming file.")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("Print the received folder's listing and exit.")});
    parser.addOption({QStringLiteral("print-announcements"), QStringLiteral("Print each pairing announcement.")});
    parser.addOption({QStringLiteral("no-flush"), QStringLiteral("Never flush received files to the disk (benchmarks only).")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("received")) || !parser.isSet(QStringLiteral("preferences"))) {
        std::fprintf(stderr, "receiver: --received and --preferences are required\n");
        return 2;
    }
    const QString received = QDir(parser.value(QStringLiteral("received"))).absolutePath();
    const QString preferencesFolder = QDir(parser.value(QStringLiteral("preferences"))).absolutePath();
    QDir().mkpath(preferencesFolder);

    platform::SqlitePreferences preferences(preferencesFolder + QStringLiteral("/preferences.sqlite"));
    preferences.setString(QStringLiteral("desktop_received_folder"), received);
    platform::FileCredentialStore credentials(preferencesFolder + QStringLiteral("/credentials"));
    platform::MethodChannels channels;

    quaylet::TransferContext ctx;
    ctx.preferences = &preferences;
    ctx.credentials = &credentials;
    ctx.channels = &channels;
    ctx.clock = &platform::systemClock();
    ctx.port = quint16(parser.value(QStringLiteral("port")).toUInt());
    ctx.listenAddress = QHostAddress(parser.value(QStringLiteral("listen")));
    ctx.documentsPath = received;
    NoFileSync noFileSync;
    if (parser.isSet(QStringLiteral("no-flush"))) ctx.fileSync = &noFileSync;

    if (parser.isSet(QStringLiteral("list"))) {
        // Started from the event loop, so that an early exit() is not lost.
        QTimer::singleShot(0, &app, [ctx] { list(ctx); });
        return app.exec();
    }
    if (parser.isSet(QStringLiteral("events"))) {
        QObject::connect(&quaylet::TransferEvents::instance(), &quaylet::TransferEvents::received, &app, &printEvent);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return 2;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    if (parser.isSet(QStringLiteral("print-announcements"))) {
        QObject::connect(&quaylet::TransferEvents::instance(), &quaylet::TransferEvents::peers, &app,
                         [](const nlohmann::ordered_json &announcement) {
                             std::printf("announcement %s\n", announcement.dump().c_str());
                             std::fflush(stdout);
                         });
    }
    auto running = serve(ctx);
    const int code = app.exec();
    auto stopped = quaylet::TransferServer::restart(); // no start is under way by now, so this stops at once
    return code;
}
