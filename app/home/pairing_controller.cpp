#include "app/home/pairing_controller.h"

#include "app/home/home_state.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

constexpr auto savedPeersKey = "saved_peers";
constexpr auto lastSendDeviceKey = "last_send_device";

// The identities worth keeping from the stored text, in stored order: valid,
// not this device and not expired. An element that is not even an object ends
// the whole restore.
QList<QrPeer> restorablePeers(const QString &text, const std::optional<QrPeer> &localPeer,
                              const platform::Clock &clock) {
    const QDateTime now = clock.now();
    const auto list = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) throw platform::FormatError(QStringLiteral("The saved paired devices are not a list."));
    QList<QrPeer> kept;
    for (const auto &element : list) {
        if (!element.is_object()) {
            throw platform::QuayletError(QStringLiteral("A saved paired device is not an identity object."));
        }
        try {
            QrPeer peer = QrPeer::parse(QString::fromStdString(element.dump()), clock);
            if (localPeer && peer.deviceId() == localPeer->deviceId()) continue;
            if (now < peer.expiresAt()) kept.append(std::move(peer));
        } catch (const platform::FormatError &) {
            // One bad entry costs only itself.
        }
    }
    return kept;
}

} // namespace

QCoro::Task<void> PairingController::loadSavedPeers() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const auto text = state_->services().preferences->getString(QString::fromLatin1(savedPeersKey));
        if (!state_->mounted()) co_return;
        const QList<QrPeer> kept =
            text ? restorablePeers(*text, state_->fields().localPeer, *state_->services().clock) : QList<QrPeer>{};
        if (!kept.isEmpty()) {
            state_->update([&kept](HomeFields &f) {
                for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
                    f.peers.removeIf([&it](const QrPeer &p) { return p.deviceId() == it->deviceId(); });
                    f.peers.prepend(*it);
                }
            });
        }
        restored_ = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await state_->reportFailure(QStringLiteral("Could not restore paired devices."), failure);
        co_return;
    }
    if (saveWanted_) co_await savePeers();
}

QCoro::Task<void> PairingController::loadLastDevice() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const auto id = state_->services().preferences->getString(QString::fromLatin1(lastSendDeviceKey));
        if (id && state_->mounted()) state_->update([&id](HomeFields &f) { f.lastDeviceId = id; });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not restore the last-used device."), failure);
}

void PairingController::pruneExpiredPeers() {
    const QDateTime now = state_->services().clock->now();
    QSet<QString> expiredIds;
    for (const QrPeer &peer : state_->fields().peers) {
        if (peer.expiresAt() <= now) expiredIds.insert(peer.deviceId());
    }
    if (expiredIds.isEmpty() || !state_->mounted()) return;
    int expiredCount = 0;
    state_->update([&](HomeFields &f) {
        expiredCount = int(f.peers.removeIf([&now](const QrPeer &p) { return p.expiresAt() <= now; }));
        const bool selectedRemains =
            std::any_of(f.peers.cbegin(), f.peers.cend(), [&f](const QrPeer &p) { return p.deviceId() == f.selectedPeerId; });
        if (!selectedRemains) f.selectedPeerId.reset();
        f.syncConfigs.removeIf([&expiredIds](const SyncConfig &c) { return expiredIds.contains(c.peerId); });
    });
    savePeers();
    sync_->saveSyncConfigs();
    state_->snack(state_->l10n().expiredRemoved(quint64(expiredCount)));
}

QCoro::Task<void> PairingController::savePeers() {
    auto keep = shared_from_this();
    if (!restored_) {
        saveWanted_ = true;
        co_return;
    }
    saveWanted_ = false;
    std::exception_ptr failure;
    try {
        auto list = nlohmann::ordered_json::array();
        for (const QrPeer &peer : state_->fields().peers) list.push_back(peer.toJson());
        state_->services().preferences->setStringDurably(QString::fromLatin1(savedPeersKey),
                                                  QString::fromStdString(list.dump()));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not save paired devices."), failure);
}

} // namespace quaylet::detail
