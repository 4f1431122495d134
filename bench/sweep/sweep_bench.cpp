// Prints the wall time of one LAN sweep over two /24 networks inside network
// namespaces made for the run, first with no receiver running and then with
// three, and the time to save a sync checkpoint of 20,000 confirmed files.
// Without the privilege to make namespaces it says why and skips those figures.
#include "bench/checkpoint/checkpoint_timing.h"
#include "tests/support/lab_harnesses.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString toolsDir = QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools/");

int sweepFigures() {
    // Real neighbour resolution, as on a network of machines.
    testsupport::NetnsLab lab(testsupport::NetnsLab::Neighbours::resolved);
    if (!lab.unavailableReason().isEmpty()) {
        std::printf("sweep figures skipped: %s\n", qPrintable(lab.unavailableReason()));
        return 0;
    }
    QStringList hosts;
    bool made = lab.addNetwork(QStringLiteral("10.77.1")) && lab.addNetwork(QStringLiteral("10.77.2"));
    for (const auto &[network, last] : {std::pair{"10.77.1", 10}, {"10.77.1", 200}, {"10.77.2", 30}}) {
        if (made) hosts.append(lab.addHost(QString::fromLatin1(network), last));
        made = made && !hosts.last().isEmpty();
    }
    if (!made) {
        std::fprintf(stderr, "sweep: could not build the networks: %s\n", qPrintable(lab.lastError()));
        return 1;
    }
    const QStringList hubAddresses = {QStringLiteral("10.77.1.1"), QStringLiteral("10.77.2.1")};

    // The receivers' hosts are up, so three addresses refuse and the rest never answer.
    const testsupport::SweepRun silent = testsupport::runSweeper(lab, toolsDir + QStringLiteral("sweeper"), hubAddresses);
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
    const testsupport::SweepRun answered = testsupport::runSweeper(lab, toolsDir + QStringLiteral("sweeper"), hubAddresses);
    if (!answered.error.isEmpty()) {
        std::fprintf(stderr, "sweep: %s\n", qPrintable(answered.error));
        return 1;
    }
    std::printf("sweep_two_networks_three_receivers %.0f ms\n", answered.elapsedMs);
    std::printf("sweep_receivers_found %lld of_3\n", static_cast<long long>(answered.found.size()));
    return answered.found.size() == 3 ? 0 : 1;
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
