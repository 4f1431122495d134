#include "tests/support/netns_lab.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {

std::atomic<int> labsMade{0};

QString findIp() {
    return QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                  QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

} // namespace

NetnsLab::NetnsLab()
    : ipProgram_(findIp()),
      prefix_(QStringLiteral("quaylet-%1-%2").arg(QCoreApplication::applicationPid()).arg(labsMade.fetch_add(1))) {
    if (ipProgram_.isEmpty()) {
        unavailable_ = QStringLiteral("the ip program (iproute2) is not installed");
        return;
    }
    if (::geteuid() != 0) {
        unavailable_ = QStringLiteral("making network namespaces needs root, and this runs as uid %1").arg(::geteuid());
        return;
    }
    hub_ = prefix_ + QStringLiteral("-hub");
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), hub_})) {
        unavailable_ = QStringLiteral("could not make a network namespace: ") + error_;
        hub_.clear();
        return;
    }
    namespaces_.append(hub_);
    if (!ip({QStringLiteral("-n"), hub_, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
        unavailable_ = QStringLiteral("could not set up a network namespace: ") + error_;
}

NetnsLab::~NetnsLab() {
    for (auto &process : processes_) {
        if (process->state() == QProcess::NotRunning) continue;
        process->kill();
        process->waitForFinished(30'000);
    }
    // Deleting a namespace also deletes the veth ends inside it.
    for (auto it = namespaces_.crbegin(); it != namespaces_.crend(); ++it) ip({QStringLiteral("netns"), QStringLiteral("delete"), *it});
}

bool NetnsLab::addNetwork(const QString &network) {
    if (!unavailable_.isEmpty()) return false;
    const QString bridge = QStringLiteral("br%1").arg(bridgeOfNetwork_.size());
    const QStringList inHub = {QStringLiteral("-n"), hub_};
    if (!ip(inHub + QStringList{QStringLiteral("link"), QStringLiteral("add"), bridge, QStringLiteral("type"), QStringLiteral("bridge")}) ||
        !ip(inHub + QStringList{QStringLiteral("addr"), QStringLiteral("add"), network + QStringLiteral(".1/24"), QStringLiteral("dev"), bridge}) ||
        !ip(inHub + QStringList{QStringLiteral("link"), QStringLiteral("set"), bridge, QStringLiteral("up")}))
        return false;
    bridgeOfNetwork_.insert(network, bridge);
    return true;
}

QString NetnsLab::addHost(const QString &network, int last) {
    const auto bridge = bridgeOfNetwork_.constFind(network);
    if (!unavailable_.isEmpty() || bridge == bridgeOfNetwork_.cend()) {
        error_ = QStringLiteral("no network ") + network + QStringLiteral(" in this lab");
        return {};
    }
    const QString host = prefix_ + QLatin1Char('-') + QString(network).replace(QLatin1Char('.'), QLatin1Char('-')) + QLatin1Char('-') +
                         QString::number(last);
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), host})) return {};
    namespaces_.append(host);
    const QString hubEnd = QStringLiteral("v%1").arg(links_++);
    const QStringList inHub = {QStringLiteral("-n"), hub_};
    const QStringList inHost = {QStringLiteral("-n"), host};
    const bool made =
        ip(inHost + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}) &&
        ip(inHub + QStringList{QStringLiteral("link"), QStringLiteral("add"), hubEnd, QStringLiteral("type"), QStringLiteral("veth"),
                               QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("eth0"), QStringLiteral("netns"), host}) &&
        ip(inHub + QStringList{QStringLiteral("link"), QStringLiteral("set"), hubEnd, QStringLiteral("master"), *bridge, QStringLiteral("up")}) &&
        ip(inHost + QStringList{QStringLiteral("addr"), QStringLiteral("add"), network + QLatin1Char('.') + QString::number(last) + QStringLiteral("/24"),
                                QStringLiteral("dev"), QStringLiteral("eth0")}) &&
        ip(inHost + QStringList{QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), QStringLiteral("up")});
    return made ? host : QString();
}

QProcess &NetnsLab::start(const QString &netns, const QString &program, const QStringList &arguments,
                          const QStringList &environment) {
    auto &process = processes_.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!environment.isEmpty()) process->setEnvironment(QProcess::systemEnvironment() + environment);
    // ip replaces itself with the program once it joined the namespace, so the
    // process is the program itself and stops when it is told to.
    process->start(ipProgram_, QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, program} + arguments);
    return *process;
}

bool NetnsLab::ip(const QStringList &arguments) {
    QProcess process;
    process.start(ipProgram_, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        error_ = QStringLiteral("ip ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 (said.isEmpty() ? process.errorString() : said);
        return false;
    }
    return true;
}

} // namespace testsupport
