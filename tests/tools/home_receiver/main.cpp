// Harness: the receiving side of the application without its window, for
// benchmarks: the receiving server on loopback and the home controllers over
// it, started as the application starts them, with real preferences.
//
//   home_receiver --received DIR --state DIR
//
// Lines on stdout (each flushed): "identity <JSON>" once the server listens
// and the first listing of the received folder has ended, then "ready
// <files listed>". Each line "files" on standard input is answered with
// "files <count in the received list>". It ends when standard input closes or
// on SIGTERM and SIGINT.
#include "app/home/home_controllers.h"
#include "app/home/home_services_io.h"
#include "app/home/home_state.h"
#include "app/home/startup_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_server.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/credentials_file.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"
#include "platform/preferences.h"
#include "platform/termination_signals.h"
#include "tests/tools/headless_home.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <unistd.h>

using namespace quaylet;

namespace {

void say(const QString &line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Popups go to stderr; notes are dropped.
class StderrDialogs final : public HomeDialogs {
public:
    StderrDialogs() : english_(lookupAppLocalizations(QStringLiteral("en"))) {}
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message, std::optional<QString>) override {
        std::fprintf(stderr, "popup %s: %s\n", qPrintable(message), qPrintable(platform::describeError(error)));
        co_return;
    }
    void showNote(const QString &) override {}
    const AppLocalizations &localizations() const override { return *english_; }
    QCoro::Task<void> openLegalPage() override { co_return; }

private:
    std::unique_ptr<AppLocalizations> english_;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("received"), QStringLiteral("Received-files folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("Folder of the preferences store."), QStringLiteral("folder")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("received")) || !parser.isSet(QStringLiteral("state"))) {
        std::fprintf(stderr, "home_receiver: --received and --state are required\n");
        return 2;
    }
    const QString received = QDir(parser.value(QStringLiteral("received"))).absolutePath();
    const QString stateFolder = QDir(parser.value(QStringLiteral("state"))).absolutePath();
    QDir().mkpath(stateFolder);

    platform::SqlitePreferences preferences(stateFolder + QStringLiteral("/preferences.sqlite"));
    preferences.setString(QStringLiteral("desktop_received_folder"), received);
    platform::FileCredentialStore credentials(stateFolder + QStringLiteral("/credentials"));
    platform::MethodChannels channels;
    // The identity lists loopback only: never the machine's real interfaces.
    platform::FixedNetworkInterfaces interfaces({{QStringLiteral("lo"), QStringLiteral("127.0.0.1")}});

    TransferContext context;
    context.preferences = &preferences;
    context.credentials = &credentials;
    context.channels = &channels;
    context.clock = &platform::systemClock();
    context.port = 0;
    context.listenAddress = QHostAddress::LocalHost;
    context.documentsPath = received;
    context.interfaces = &interfaces;

    HomeServices services;
    services.transfer = std::make_shared<ContextTransferService>(context);
    services.advertiser = std::make_shared<tools::SilentAdvertiser>();
    services.dialogs = std::make_shared<StderrDialogs>();
    services.peerNetwork = std::make_shared<tools::NoNetwork>();
    services.preferences = &preferences;
    services.channels = &channels;
    services.clock = &platform::systemClock();
    services.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    detail::HomeControllers home = detail::HomeControllers::make(std::move(services));

    QTimer readiness;
    QObject::connect(&readiness, &QTimer::timeout, &app, [&home, &readiness] {
        const HomeFields &f = home.state->fields();
        if (!f.localPeer || f.libraryLoading || !TransferServer::instance()) return;
        readiness.stop();
        say(QStringLiteral("identity ") + f.localPeer->encoded());
        say(QStringLiteral("ready %1").arg(f.receivedFiles.size()));
    });
    readiness.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "files") say(QStringLiteral("files %1").arg(home.state->fields().receivedFiles.size()));
        }
    });
    platform::TerminationSignals termination([](int) { QCoreApplication::quit(); });

    QTimer::singleShot(0, &app, [&home] { home.startup->initState(); });
    const int code = app.exec();
    home.startup->dispose();
    auto stopped = TransferServer::restart();
    return code;
}
