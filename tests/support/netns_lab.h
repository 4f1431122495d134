#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace testsupport {

// Network namespaces joined by veth pairs, made for one test or benchmark and
// removed again when the lab goes away, whatever happened in between.
//
// A hub namespace holds one bridge per /24 network, with the hub's own address
// .1 on it; every host is a namespace of its own with one interface on one of
// those networks. Every link is made inside the lab's namespaces, never in the
// machine's own, and the names carry the process id and a counter, so labs of
// tests running in parallel never meet.
class NetnsLab {
public:
    enum class Neighbours {
        // Every address of the lab's networks gets its link address in
        // advance; an address without a host gets one that nobody has, so it
        // stays silent. The kernel's table of resolved neighbours is shared
        // by all namespaces of the machine, and a full sweep fills it with
        // 254 entries per network (1,024 fit by default): a lab that resolves
        // nothing keeps working next to other sweeps.
        pinned,
        // Addresses are resolved as on a real network (ARP), for benchmarks.
        resolved,
    };

    explicit NetnsLab(Neighbours neighbours = Neighbours::pinned);
    ~NetnsLab();
    NetnsLab(const NetnsLab &) = delete;
    NetnsLab &operator=(const NetnsLab &) = delete;

    // Empty when the lab could be made; otherwise why not (no privilege, no ip).
    const QString &unavailableReason() const { return unavailable_; }
    // What the last failed step said.
    const QString &lastError() const { return error_; }

    const QString &hubNamespace() const { return hub_; }

    // Adds the network <network>.0/24 (network like "10.77.1") with the hub at .1.
    bool addNetwork(const QString &network);
    // Adds a host at <network>.<last> on a network added before; gives the
    // host's namespace name, or an empty text when that failed.
    QString addHost(const QString &network, int last);

    // Starts a program inside a namespace, with extra "NAME=value" entries in
    // its environment. The lab kills it when it goes away, before the
    // namespaces are deleted.
    QProcess &start(const QString &netns, const QString &program, const QStringList &arguments,
                    const QStringList &environment = {});

private:
    bool ip(const QStringList &arguments, const QByteArray &input = {});
    // Runs the lines of commands, one ip command each without "ip", in a namespace.
    bool ipBatch(const QString &netns, const QStringList &commands);

    QString ipProgram_;
    QString prefix_;
    QString hub_;
    QStringList namespaces_;
    Neighbours neighbours_;
    QHash<QString, int> indexOfNetwork_;
    int links_ = 0;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString unavailable_;
    QString error_;
};

} // namespace testsupport
