// Harness: sweeps the local /24 networks once, for end-to-end tests and
// benchmarks that run it inside network namespaces of their own:
//   sweeper --address A [--address B]...
// The given addresses stand in for this machine's interface addresses. Prints
// "found <answer JSON>" per answer in the order they came, then "probed <count>"
// and "elapsed_ms <wall time of the sweep>". It refuses to run in the network
// namespace of the program that started it (as ip netns exec gives it a
// namespace of its own), so started by hand it never sweeps a real network.
#include "app/transfer/lan_sweep.h"
#include "platform/clock.h"
#include "platform/network_interfaces.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>

#include <cstdio>
#include <optional>
#include "tests/tools/netns_guard.h"

namespace {

QCoro::Task<void> sweepOnce(const platform::NetworkInterfaces &interfaces) {
    quaylet::TransferContext context;
    context.clock = &platform::systemClock();
    QElapsedTimer timer;
    timer.start();
    QStringList found;
    try {
        found = co_await quaylet::scanLanReceivers(context, interfaces);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sweeper: %s\n", error.what());
        QCoreApplication::exit(1);
        co_return;
    }
    const double elapsedMs = timer.nsecsElapsed() / 1e6;
    for (const QString &answer : found) std::printf("found %s\n", answer.toUtf8().constData());
    std::printf("probed %lld\nelapsed_ms %.1f\n", static_cast<long long>(quaylet::localSubnetHosts(interfaces).size()), elapsedMs);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("address"), QStringLiteral("An IPv4 address of this host."), QStringLiteral("address")});
    parser.process(app);
    if (!tools::inNetworkNamespaceOfItsOwn()) {
        std::fprintf(stderr, "sweeper: runs only inside a network namespace of its own (ip netns exec), never on the machine's networks\n");
        return 2;
    }
    QList<platform::InterfaceAddress> addresses;
    for (const QString &address : parser.values(QStringLiteral("address")))
        addresses.append({QStringLiteral("eth%1").arg(addresses.size()), address});
    if (addresses.isEmpty()) {
        std::fprintf(stderr, "sweeper: give at least one --address\n");
        return 2;
    }
    const platform::FixedNetworkInterfaces interfaces(addresses);
    // A running application has loaded TLS long before it sweeps.
    if (!QSslSocket::supportsSsl()) {
        std::fprintf(stderr, "sweeper: no TLS backend\n");
        return 2;
    }
    std::optional<QCoro::Task<void>> sweep;
    QTimer::singleShot(0, &app, [&] { sweep.emplace(sweepOnce(interfaces)); });
    return app.exec();
}
