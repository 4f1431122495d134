// Prints the wall time of LAN sweeps inside network namespaces made for the
// run, and the time to save a sync checkpoint of 20,000 confirmed files:
//   sweep_two_networks_nothing_answering, sweep_two_networks_three_receivers
//       two /24 networks, first with no receiver running and then with three
//   sweep_networks_<n> <ms> ms found <k> of <n>
//       n /24 networks with one receiver each, for every n of
//       QUAYLET_SWEEP_NETWORKS (default "1,2,5,10"); beyond four networks the
//       probed addresses outnumber what the kernel's neighbour table holds
// Neighbours are resolved as on a real network, so every sweep fills the
// machine's shared neighbour table. Without the privilege to make namespaces
// it says why and skips those figures.
#include "bench/checkpoint/checkpoint_timing.h"
#include "tests/support/lab_harnesses.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString toolsDir = QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools/");

QString networkName(int index) { return QStringLiteral("10.77.%1").arg(index + 1); }

// The hub's address on each of the first `count` networks.
QStringList hubAddresses(int count) {
    QStringList addresses;
    for (int i = 0; i < count; ++i) addresses.append(networkName(i) + QStringLiteral(".1"));
    return addresses;
}

int twoNetworkFigures() {
    testsupport::NetnsLab lab(testsupport::NetnsLab::Neighbours::resolved);
    QStringList hosts;
    bool made = lab.addNetwork(networkName(0)) && lab.addNetwork(networkName(1));
    for (const auto &[network, last] : {std::pair{0, 10}, {0, 200}, {1, 30}}) {
        if (made) hosts.append(lab.addHost(networkName(network), last));
        made = made && !hosts.last().isEmpty();
    }
    if (!made) {
        std::fprintf(stderr, "sweep: could not build the networks: %s\n", qPrintable(lab.lastError()));
        return 1;
    }

    // The receivers' hosts are up, so three addresses refuse and the rest never answer.
    const testsupport::SweepRun silent = testsupport::runSweeper(lab, toolsDir + QStringLiteral("sweeper"), hubAddresses(2));
    if (!silent.error.isEmpty() || !silent.found.isEmpty()) {
        std::fprintf(stderr, "sweep: %s found %lld\n", qPrintable(silent.error), static_cast<long long>(silent.found.size()));
        return 1;
    }
    std::printf("sweep_two_networks_nothing_answering %.0f ms\n", silent.elapsedMs);

    QTemporaryDir state;
    QString error;
    if (!testsupport::startReceivers(lab, toolsDir + QStringLiteral("receiver"), state.path(), hosts, &error)) {
        std::fprintf(stderr, "sweep: %s\n", qPrintable(error));
        return 1;
    }
    const testsupport::SweepRun answered = testsupport::runSweeper(lab, toolsDir + QStringLiteral("sweeper"), hubAddresses(2));
    if (!answered.error.isEmpty()) {
        std::fprintf(stderr, "sweep: %s\n", qPrintable(answered.error));
        return 1;
    }
    std::printf("sweep_two_networks_three_receivers %.0f ms\n", answered.elapsedMs);
    std::printf("sweep_receivers_found %lld of_3\n", static_cast<long long>(answered.found.size()));
    return answered.found.size() == 3 ? 0 : 1;
}

// One sweep over `count` networks with a receiver on each, at an address that
// differs from network to network and lies late in some of them.
int manyNetworkFigure(int count) {
    testsupport::NetnsLab lab(testsupport::NetnsLab::Neighbours::resolved);
    QStringList hosts;
    for (int i = 0; i < count; ++i) {
        if (!lab.addNetwork(networkName(i))) break;
        hosts.append(lab.addHost(networkName(i), 254 - (i * 53) % 240));
        if (hosts.last().isEmpty()) break;
    }
    if (hosts.size() != count || hosts.last().isEmpty()) {
        std::fprintf(stderr, "sweep: could not build %d networks: %s\n", count, qPrintable(lab.lastError()));
        return 1;
    }
    QTemporaryDir state;
    QString error;
    if (!testsupport::startReceivers(lab, toolsDir + QStringLiteral("receiver"), state.path(), hosts, &error)) {
        std::fprintf(stderr, "sweep: %s\n", qPrintable(error));
        return 1;
    }
    const testsupport::SweepRun run = testsupport::runSweeper(lab, toolsDir + QStringLiteral("sweeper"), hubAddresses(count));
    if (!run.error.isEmpty()) {
        std::fprintf(stderr, "sweep: %s\n", qPrintable(run.error));
        return 1;
    }
    std::printf("sweep_networks_%d %.0f ms found %lld of %d\n", count, run.elapsedMs, static_cast<long long>(run.found.size()), count);
    std::fflush(stdout);
    return run.found.size() == count ? 0 : 1;
}

int sweepFigures() {
    {
        testsupport::NetnsLab probe(testsupport::NetnsLab::Neighbours::resolved);
        if (!probe.unavailableReason().isEmpty()) {
            std::printf("sweep figures skipped: %s\n", qPrintable(probe.unavailableReason()));
            return 0;
        }
    }
    int failed = twoNetworkFigures();
    std::fflush(stdout);
    const QString counts = qEnvironmentVariable("QUAYLET_SWEEP_NETWORKS", QStringLiteral("1,2,5,10"));
    for (const QString &text : counts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int count = text.trimmed().toInt(&number);
        if (!number || count < 1 || count > 200) {
            std::fprintf(stderr, "sweep: QUAYLET_SWEEP_NETWORKS takes counts of 1 to 200 networks, not \"%s\"\n", qPrintable(text));
            return 2;
        }
        failed |= manyNetworkFigure(count);
    }
    return failed;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const CheckpointTiming checkpoint = timeCheckpointOf20000Files();
    std::printf("checkpoint_save_20000_files %.2f ms\n", checkpoint.saveMs);
    std::fflush(stdout);
    const int sweep = sweepFigures();
    return checkpoint.roundTrips ? sweep : 1;
}
