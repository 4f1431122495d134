/*
 * Builds a lab of Linux network namespaces by running iproute2's ip program as a child process for
 * every step. The constructor checks for ip and for root, then makes the hub namespace; any
 * failure goes into unavailable_, and addNetwork and addHost then refuse. addNetwork puts one
 * bridge per /24 into the hub, and addHost makes a host namespace tied to that bridge by a veth
 * pair. Every step goes through ip(), which keeps the failing command and what it said in error_.
 * The destructor kills started programs before it deletes the namespaces, newest first.
 */
#include "tests/support/netns_lab.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {

// Each lab takes the next number, so two labs in one process get different prefixes; atomic so
// that labs made on several threads never share one.
std::atomic<int> labsMade{0};

// Locally administered link addresses, fixed so that neighbours can be pinned.
const QString nobodysAddress = QStringLiteral("02:51:ff:ff:ff:fe");
// The network's index goes in as at least two hex digits: index 10 gives 02:51:01:0a:00:01.
QString bridgeAddress(int network) { return QStringLiteral("02:51:01:%1:00:01").arg(network, 2, 16, QLatin1Char('0')); }
// Index 1 and last 20 give 02:51:00:01:00:14; the third byte (00 here, 01 for bridges, ff for
// nobody) keeps the three kinds of link address apart.
QString hostAddress(int network, int last) {
    return QStringLiteral("02:51:00:%1:00:%2").arg(network, 2, 16, QLatin1Char('0')).arg(last, 2, 16, QLatin1Char('0'));
}

// Only these folders are searched, not PATH; an empty result makes the lab unavailable.
QString findIp() {
    return QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                  QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

} // namespace

// The prefix is the process id and this lab's counter value, so the second lab of process 4321
// uses counter 1.
NetnsLab::NetnsLab(Neighbours neighbours)
    : ipProgram_(findIp()),
      prefix_(QStringLiteral("quaylet-%1-%2").arg(QCoreApplication::applicationPid()).arg(labsMade.fetch_add(1))),
      neighbours_(neighbours) {
    // On these early returns hub_ and namespaces_ stay empty, so the destructor deletes nothing.
    if (ipProgram_.isEmpty()) {
        unavailable_ = QStringLiteral("the ip program (iproute2) is not installed");
        return;
    }
    if (::geteuid() != 0) {
        unavailable_ = QStringLiteral("making network namespaces needs root, and this runs as uid %1").arg(::geteuid());
        return;
    }
    const QString hub = prefix_ + QStringLiteral("-hub");
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), hub})) {
        unavailable_ = QStringLiteral("could not make a network namespace: ") + error_;
        return;
    }
    // Recorded right after it exists, so the destructor removes it even when the loopback step
    // below fails.
    namespaces_.append(hub);
    hub_ = hub;
    if (!ipBatch(hub_, {QStringLiteral("link set lo up")})) unavailable_ = QStringLiteral("could not set up a network namespace: ") + error_;
}

NetnsLab::~NetnsLab() {
    // Programs go first, while the namespaces they run in still exist.
    for (auto &process : processes_) {
        if (process->state() == QProcess::NotRunning) continue;
        process->kill();
        process->waitForFinished(30'000);
    }
    // Deleting a namespace also deletes the veth ends inside it.
    for (auto it = namespaces_.crbegin(); it != namespaces_.crend(); ++it) ip({QStringLiteral("netns"), QStringLiteral("delete"), *it});
}

// Networks are numbered in order of addition: the first gets br0 and index 0, the next br1.
bool NetnsLab::addNetwork(const QString &network) {
    if (!unavailable_.isEmpty()) return false;
    const int index = static_cast<int>(indexOfNetwork_.size());
    const QString bridge = QStringLiteral("br%1").arg(index);
    // The bridge keeps the address it is given, whatever ports join it.
    QStringList commands = {QStringLiteral("link add %1 address %2 type bridge").arg(bridge, bridgeAddress(index)),
                            QStringLiteral("addr add %1.1/24 dev %2").arg(network, bridge),
                            QStringLiteral("link set %1 up").arg(bridge)};
    // Makes 253 permanent entries (.2 to .254) pointing at nobody's address, so a sweep of an
    // empty address needs no ARP and gets no answer.
    if (neighbours_ == Neighbours::pinned) {
        for (int last = 2; last <= 254; ++last)
            commands.append(QStringLiteral("neigh add %1.%2 lladdr %3 nud permanent dev %4").arg(network).arg(last).arg(nobodysAddress, bridge));
    }
    // The network is recorded only when the whole batch succeeded, so addHost refuses one that
    // failed.
    if (!ipBatch(hub_, commands)) return false;
    indexOfNetwork_.insert(network, index);
    return true;
}

// Network "10.77.1" and last 5 give a namespace named prefix plus "-10-77-1-5".
QString NetnsLab::addHost(const QString &network, int last) {
    const auto index = indexOfNetwork_.constFind(network);
    if (!unavailable_.isEmpty() || index == indexOfNetwork_.cend()) {
        error_ = QStringLiteral("no network ") + network + QStringLiteral(" in this lab");
        return {};
    }
    const QString host = prefix_ + QLatin1Char('-') + QString(network).replace(QLatin1Char('.'), QLatin1Char('-')) + QLatin1Char('-') +
                         QString::number(last);
    // The namespace is recorded only once it exists, and before the links, so a later failure
    // still leaves it for the destructor.
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), host})) return {};
    namespaces_.append(host);
    const QString bridge = QStringLiteral("br%1").arg(*index);
    // links_ never goes back, so hub ends are v0, v1 and so on, unique within the hub.
    const QString hubEnd = QStringLiteral("v%1").arg(links_++);
    const QString address = network + QLatin1Char('.') + QString::number(last);
    const QString link = hostAddress(*index, last);
    // The peer is born as eth0 with its fixed link address directly inside the host namespace; the
    // hub end joins the network's bridge.
    QStringList inHub = {QStringLiteral("link add %1 type veth peer name eth0 address %2 netns %3").arg(hubEnd, link, host),
                         QStringLiteral("link set %1 master %2 up").arg(hubEnd, bridge)};
    QStringList inHost = {QStringLiteral("link set lo up"), QStringLiteral("addr add %1/24 dev eth0").arg(address),
                          QStringLiteral("link set eth0 up")};
    if (neighbours_ == Neighbours::pinned) {
        // replace, not add, because addNetwork already pinned this address to nobody's link
        // address.
        inHub.append(QStringLiteral("neigh replace %1 lladdr %2 nud permanent dev %3").arg(address, link, bridge));
        inHost.append(QStringLiteral("neigh add %1.1 lladdr %2 nud permanent dev eth0").arg(network, bridgeAddress(*index)));
    }
    // The host's batch runs only when the hub's succeeded.
    return ipBatch(hub_, inHub) && ipBatch(host, inHost) ? host : QString();
}

QProcess &NetnsLab::start(const QString &netns, const QString &program, const QStringList &arguments,
                          const QStringList &environment) {
    // Owned through unique_ptr, so the returned reference stays valid as the vector grows.
    auto &process = processes_.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Without extra entries the child inherits the environment as is.
    if (!environment.isEmpty()) process->setEnvironment(QProcess::systemEnvironment() + environment);
    // ip replaces itself with the program once it joined the namespace, so the
    // process is the program itself and stops when it is told to.
    process->start(ipProgram_, QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, program} + arguments);
    return *process;
}

// With "-batch -" ip reads one command per line from its standard input; the final newline ends
// the last line.
bool NetnsLab::ipBatch(const QString &netns, const QStringList &commands) {
    return ip({QStringLiteral("-n"), netns, QStringLiteral("-batch"), QStringLiteral("-")},
              (commands.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Waits up to 30 seconds to start and 30 to finish; input is written only when the process
// started.
bool NetnsLab::ip(const QStringList &arguments, const QByteArray &input) {
    QProcess process;
    process.start(ipProgram_, arguments);
    if (process.waitForStarted(30'000)) {
        process.write(input);
        process.closeWriteChannel();
    }
    // A timeout, a crash and a non-zero exit all count as failure; error_ takes ip's own message,
    // or Qt's when ip said nothing.
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        error_ = QStringLiteral("ip ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 (said.isEmpty() ? process.errorString() : said);
        return false;
    }
    return true;
}

} // namespace testsupport
