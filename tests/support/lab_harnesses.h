#pragma once

#include "tests/support/netns_lab.h"

#include <optional>

namespace testsupport {

// Starts the receiver harness in each of the namespaces at once, on port 42443
// and all of its addresses, each with its own state under stateFolder, and
// waits until every one serves. Gives their identity JSON texts (what each
// answers at /api/info) in the order of the namespaces, or nothing with *error set.
std::optional<QStringList> startReceivers(NetnsLab &lab, const QString &program, const QString &stateFolder,
                                          const QStringList &namespaces, QString *error);

// What one run of the sweeper harness printed.
struct SweepRun {
    QStringList found; // answer texts in the order they came
    int probed = -1;
    double elapsedMs = -1;
    QString error; // empty when the run completed
};

// Runs the sweeper harness in the hub, told that the hub's addresses are the
// given ones, so that it sweeps exactly those /24 networks; waits for its end.
// environment holds extra "NAME=value" entries for it.
SweepRun runSweeper(NetnsLab &lab, const QString &program, const QStringList &hubAddresses,
                    const QStringList &environment = {});

} // namespace testsupport
