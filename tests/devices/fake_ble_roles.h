/*
 * Fake Bluetooth peripheral and central roles, plus a factory for them, used by the discovery
 * tests. Each fake records its calls as strings in calls, so tests can check their order. State
 * follows the real roles: the first state arrives through a queued call and later states come
 * through report(). Peripheral starts and central connections can be made to wait on completers
 * the test keeps. The factory keeps raw pointers to the last roles it made, while the caller owns
 * them.
 */
#pragma once

#include "platform/async.h"
#include "platform/ble.h"
#include "platform/errors.h"

#include <QMetaObject>
#include <map>

namespace testsupport {

// Shared by both fake roles: the first state arrives as a change from the
// event loop, like the real roles; later ones when the test says so.
template <typename Base>
class FakeRoleState : public Base {
public:
    // A role is unknown when made, and its first state arrives only once the event loop runs. With
    // no first state it stays unknown until report() is called.
    explicit FakeRoleState(std::optional<platform::BleState> first) {
        if (first) {
            // The queued call uses this object as its context, so it is dropped if the role is
            // destroyed before the loop runs.
            QMetaObject::invokeMethod(this, [this, s = *first] { report(s); }, Qt::QueuedConnection);
        }
    }
    platform::BleState state() const override { return state_; }
    void report(platform::BleState state) {
        state_ = state;
        // this-> is needed because stateChanged belongs to the dependent base class.
        emit this->stateChanged(state);
    }

private:
    platform::BleState state_ = platform::BleState::unknown;
};

class FakePeripheral : public FakeRoleState<platform::BlePeripheral> {
public:
    using FakeRoleState::FakeRoleState;

    QStringList calls; // "remove", "add <value>", "start <name>", "stop"
    QStringList lastUuids;
    bool holdStarts = false; // starts wait until releaseStart()
    std::vector<platform::VoidCompleter> heldStarts;

    // Completes the oldest held start first, in the order the starts were made.
    void releaseStart() {
        auto start = heldStarts.front();
        heldStarts.erase(heldStarts.begin());
        start.complete({});
    }

    QCoro::Task<void> removeAllServices() override {
        calls << QStringLiteral("remove");
        co_return;
    }
    QCoro::Task<void> addService(QString serviceUuid, QString characteristicUuid, QByteArray value) override {
        calls << QStringLiteral("add ") + QString::fromUtf8(value);
        lastService = {serviceUuid, characteristicUuid};
        co_return;
    }
    QCoro::Task<void> startAdvertising(QString localName, QStringList serviceUuids) override {
        calls << QStringLiteral("start ") + localName;
        lastUuids = serviceUuids;
        // The start is recorded before it waits. The completer kept in heldStarts keeps it pending
        // until releaseStart().
        if (holdStarts) {
            platform::VoidCompleter held;
            heldStarts.push_back(held);
            co_await held;
        }
    }
    QCoro::Task<void> stopAdvertising() override {
        calls << QStringLiteral("stop");
        co_return;
    }

    QStringList lastService;
};

struct FakeBleDevice {
    QList<platform::BleServiceInfo> services;
    QByteArray value;
    bool hangConnect = false;
};

class FakeCentral : public FakeRoleState<platform::BleCentral> {
public:
    using FakeRoleState::FakeRoleState;

    // Keyed by device id. connectTo, discoverServices and read look devices up with at(), which
    // throws for an id that was not added.
    std::map<QString, FakeBleDevice> devices;
    QStringList calls; // "startDiscovery", "stopDiscovery", "connect <id>", "read <id>", "disconnect <id>"
    // Completers nothing ever completes, kept here so a hanging connectTo stays suspended.
    std::vector<platform::VoidCompleter> hanging;

    void advertise(const QString &id, std::optional<QString> name, QStringList uuids) {
        emit advertised({id, std::move(name), std::move(uuids)});
    }
    int count(const QString &call) const { return static_cast<int>(calls.count(call)); }

    QCoro::Task<void> startDiscovery() override {
        calls << QStringLiteral("startDiscovery");
        co_return;
    }
    QCoro::Task<void> stopDiscovery() override {
        calls << QStringLiteral("stopDiscovery");
        co_return;
    }
    QCoro::Task<void> connectTo(QString id) override {
        calls << QStringLiteral("connect ") + id;
        if (devices.at(id).hangConnect) {
            platform::VoidCompleter never;
            hanging.push_back(never);
            co_await never;
        }
    }
    QCoro::Task<QList<platform::BleServiceInfo>> discoverServices(QString id) override {
        calls << QStringLiteral("discover ") + id;
        QList<platform::BleServiceInfo> services = devices.at(id).services; // co_return moves from what it is given
        co_return services;
    }
    QCoro::Task<QByteArray> read(QString id, platform::BleCharacteristicInfo characteristic) override {
        // Recorded as read, id and the characteristic's handle, for example "read B identity".
        calls << QStringLiteral("read ") + id + QLatin1Char(' ') + characteristic.handle;
        QByteArray value = devices.at(id).value;
        co_return value;
    }
    QCoro::Task<void> disconnectFrom(QString id) override {
        calls << QStringLiteral("disconnect ") + id;
        throw platform::QuayletError(QStringLiteral("already gone")); // a failed disconnection is ignored
        co_return;
    }
};

// Makes one fake role of each kind, with the first state each reports.
class FakeBleRoles : public platform::BleRoles {
public:
    // Both default to poweredOn, so roles are usable after the first drainEvents.
    std::optional<platform::BleState> peripheralFirstState = platform::BleState::poweredOn;
    std::optional<platform::BleState> centralFirstState = platform::BleState::poweredOn;
    FakePeripheral *peripheral = nullptr;
    FakeCentral *central = nullptr;
    // Counts roles of both kinds; tests use it to check that roles are made once and reused.
    int made = 0;

    std::unique_ptr<platform::BlePeripheral> makePeripheral() override {
        ++made;
        auto role = std::make_unique<FakePeripheral>(peripheralFirstState);
        // Replaced by each new role; it is valid only while the caller keeps that role.
        peripheral = role.get();
        return role;
    }
    std::unique_ptr<platform::BleCentral> makeCentral() override {
        ++made;
        auto role = std::make_unique<FakeCentral>(centralFirstState);
        central = role.get();
        return role;
    }
};

} // namespace testsupport
