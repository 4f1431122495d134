/*
 * Keeps the list of paired devices: it restores the stored list at start-up, saves it after each
 * change, and pairs new devices from identity text, a network sweep, the Bluetooth scanner page or
 * requests the user accepts. Every change goes through `state_->update`, and each coroutine holds
 * `shared_from_this()` so the controller outlives its awaits. Saving depends on `savedPeers_`:
 * nothing is written until a restore succeeded, and a save asked for earlier is remembered in
 * `saveWanted_` and made by `loadSavedPeers`. Expired identities are dropped on restore, on each
 * pairing and by `pruneExpiredPeers`, which also drops their sync profiles.
 */
#include "app/home/pairing_controller.h"

#include "app/home/home_state.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/peer_label.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

using nlohmann::ordered_json;

// Preferences key under which `loadLastDevice` finds the id of the device last sent to.
constexpr auto lastSendDeviceKey = "last_send_device";

// The identities worth keeping from the stored text, in stored order: valid,
// not this device and not expired. An element that is not even an object ends
// the whole restore.
QList<QrPeer> restorablePeers(const QString &text, const std::optional<QrPeer> &localPeer,
                              const platform::Clock &clock) {
    const QDateTime now = clock.now();
    // Parsed without exceptions (the `false` argument), so malformed text shows up as a discarded
    // value and is reported with the same FormatError as a non-array.
    const auto list = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) throw platform::FormatError(QStringLiteral("The saved paired devices are not a list."));
    QList<QrPeer> kept;
    for (const auto &element : list) {
        if (!element.is_object()) {
            throw platform::QuayletError(QStringLiteral("A saved paired device is not an identity object."));
        }
        try {
            // Each element is dumped back to text so it passes the same validation as a scanned
            // identity.
            QrPeer peer = QrPeer::parse(QString::fromStdString(element.dump()), clock);
            if (localPeer && peer.deviceId() == localPeer->deviceId()) continue;
            // An identity counts as expired from the instant `expiresAt` is reached, matching the
            // `<=` test in `pruneExpiredPeers`.
            if (now < peer.expiresAt()) kept.append(std::move(peer));
        } catch (const platform::FormatError &) {
            // One bad entry costs only itself.
        }
    }
    return kept;
}

QString jsonText(const ordered_json &json) { return QString::fromStdString(json.dump()); }

// Takes the network, payload and peer by value, so the coroutine owns them after the caller
// returns.
QCoro::Task<void> announceIgnoringOutcome(std::shared_ptr<PeerNetwork> network, ordered_json payload, QrPeer peer) {
    try {
        QCoro::Task<void> announce = network->announcePeer(payload, peer);
        co_await announce;
    } catch (...) {
        // Quiet by design: the other side learns about this device if it can.
    }
}

// The devices a sweep found, in the order they answered: valid identities
// other than this device's own, a device that answered on several addresses
// once. The same id under two fingerprints stays twice, for the user to tell.
QList<QrPeer> foundDevices(const QStringList &answers, const std::optional<QrPeer> &localPeer,
                           const platform::Clock &clock) {
    QList<QrPeer> found;
    for (const QString &answer : answers) {
        try {
            // For example, answers A/f1 from two addresses and A/f2 give two entries: A/f1 once
            // and A/f2.
            QrPeer peer = QrPeer::parse(answer, clock);
            if (localPeer && peer.deviceId() == localPeer->deviceId()) continue;
            const bool seen = std::any_of(found.cbegin(), found.cend(), [&peer](const QrPeer &p) {
                return p.deviceId() == peer.deviceId() && p.fingerprint() == peer.fingerprint();
            });
            if (!seen) found.append(std::move(peer));
        } catch (const platform::FormatError &) {
            // Answers arrive unasked from the whole network: invalid ones go quietly.
        }
    }
    return found;
}

// What became of one introduction: its failure, or none.
struct Introduced {
    // Stays null on success. The caller keeps it to try the other direction and to quote the first
    // error.
    std::exception_ptr failure;
};

// Introduces `peer` to `to` on behalf of `introducer`.
QCoro::Task<Introduced> introduce(std::shared_ptr<PeerNetwork> network, QrPeer peer, QrPeer introducer, QrPeer to) {
    Introduced outcome;
    try {
        // Building the payload happens inside the try, so a failure there is reported like a
        // failed announcement.
        const ordered_json introduction = introductionPayload(peer, introducer);
        QCoro::Task<void> announce = network->announcePeer(introduction, to);
        co_await announce;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Whether taking `found` would change the certificate a paired device is
// pinned to.
bool repinsPairedDevice(const QList<QrPeer> &peers, const QrPeer &found) {
    // True only for an entry with the same id but a different fingerprint. An unknown id, or the
    // same id and fingerprint, gives false.
    return std::any_of(peers.cbegin(), peers.cend(), [&found](const QrPeer &p) {
        return p.deviceId() == found.deviceId() && p.fingerprint() != found.fingerprint();
    });
}

} // namespace

void PairingController::restoreSavedPeers() {
    // Read before the mounted check. If the state is no longer mounted, the method returns without
    // `markRestored`, so saves stay withheld.
    const auto text = savedPeers_.read(*state_->services().preferences);
    if (!state_->mounted()) return;
    QList<QrPeer> kept;
    try {
        if (text) kept = restorablePeers(*text, state_->fields().localPeer, *state_->services().clock);
    } catch (...) {
        savedPeers_.markUnreadable(*text);
        throw;
    }
    if (!kept.isEmpty()) {
        state_->update([&kept](HomeFields &f) {
            // Walking the stored entries backwards and prepending each one puts them at the front
            // in stored order, each replacing an entry with its id added meanwhile. For example,
            // stored [A,B] over current [C,A'] gives [B,C,A'] and then [A,B,C].
            for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
                f.peers.removeIf([&it](const QrPeer &p) { return p.deviceId() == it->deviceId(); });
                f.peers.prepend(*it);
            }
        });
    }
    // From here `mayWrite` can allow saves, which `loadSavedPeers` relies on to make a deferred
    // save.
    savedPeers_.markRestored();
}

QCoro::Task<void> PairingController::loadSavedPeers() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        restoreSavedPeers();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed restore is reported, not thrown, so the deferred save below is still tried.
    if (failure) co_await state_->reportFailure(QStringLiteral("Could not restore paired devices."), failure);
    // `saveWanted_` is set by a `savePeers` call that came before the restore.
    if (saveWanted_ && savedPeers_.mayWrite()) co_await savePeers();
}

QCoro::Task<void> PairingController::loadLastDevice() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const auto id = state_->services().preferences->getString(QString::fromLatin1(lastSendDeviceKey));
        // The `co_return` inside the try means the report below runs only when reading the
        // preference threw.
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
    // Ids are collected first, so there is nothing to do when none expired and the sync profiles
    // of exactly these devices can be removed afterwards.
    for (const QrPeer &peer : state_->fields().peers) {
        if (peer.expiresAt() <= now) expiredIds.insert(peer.deviceId());
    }
    if (expiredIds.isEmpty() || !state_->mounted()) return;
    int expiredCount = 0;
    state_->update([&](HomeFields &f) {
        // The same `now` as the scan above, so the removal matches the collected ids.
        expiredCount = int(f.peers.removeIf([&now](const QrPeer &p) { return p.expiresAt() <= now; }));
        const bool selectedRemains =
            std::any_of(f.peers.cbegin(), f.peers.cend(), [&f](const QrPeer &p) { return p.deviceId() == f.selectedPeerId; });
        // A selection that pointed at a removed device is cleared rather than left dangling.
        if (!selectedRemains) f.selectedPeerId.reset();
    });
    // Started without awaiting; `savePeers` reports its own failures.
    savePeers();
    sync_->removeProfilesOfDevices(expiredIds);
    // For example, three expired identities give a note built from the count 3.
    state_->snack(state_->l10n().expiredRemoved(quint64(expiredCount)));
}

QCoro::Task<void> PairingController::savePeers() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    // After a failed start-up read, the stored text is read again first, so the save cannot
    // replace a list that was never loaded.
    if (savedPeers_.readFailed()) {
        // The store could not be read at start-up: read it now, or this save
        // fails where the user sees it.
        try {
            restoreSavedPeers();
        } catch (...) {
            failure = std::current_exception();
        }
        // If the store still cannot be written, the save is abandoned with a visible report
        // instead of being deferred.
        if (!savedPeers_.mayWrite()) {
            co_await state_->reportFailure(QStringLiteral("Could not save paired devices."), failure);
            co_return;
        }
    }
    if (!savedPeers_.mayWrite()) {
        // Remembered so `loadSavedPeers` saves right after the restore.
        saveWanted_ = true;
        co_return;
    }
    saveWanted_ = false;
    try {
        auto list = nlohmann::ordered_json::array();
        // Written in list order, so the front of the list (the latest pairing) is stored first.
        for (const QrPeer &peer : state_->fields().peers) list.push_back(peer.toJson());
        savedPeers_.write(*state_->services().preferences, QString::fromStdString(list.dump()));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not save paired devices."), failure);
}

bool PairingController::addPeer(const QString &text, bool reciprocal) {
    const platform::Clock &clock = *state_->services().clock;
    const std::optional<QrPeer> local = state_->fields().localPeer;
    std::optional<QrPeer> parsed;
    try {
        // Parse failures and this device's own identity both land in one catch as FormatError, so
        // both become a note. Other exception types pass to the caller.
        parsed = QrPeer::parse(text, clock);
        if (local && parsed->deviceId() == local->deviceId()) throw platform::FormatError(state_->l10n().thisDeviceQr());
    } catch (const platform::FormatError &error) {
        state_->snack(error.message());
        return false;
    }
    const QrPeer peer = *parsed;
    const QDateTime now = clock.now();
    state_->update([&peer, &now](HomeFields &f) {
        // Devices dropped here keep their sync profiles; only the prune drops those.
        f.peers.removeIf([&](const QrPeer &p) { return p.expiresAt() <= now || p.deviceId() == peer.deviceId(); });
        f.peers.prepend(peer);
    });
    savePeers();
    state_->snack(state_->l10n().peerPinned(shortPeerName(peer.deviceName())));
    // Needs this device's own identity; without it the new device is not told about this one.
    if (reciprocal && local) announceQuietly(peer, local->toJson());
    return true;
}

void PairingController::announceQuietly(QrPeer peer, ordered_json payload) {
    // The returned task is not awaited, so the caller goes on at once.
    announceIgnoringOutcome(state_->services().peerNetwork, std::move(payload), std::move(peer));
}

void PairingController::requestConnection(const ordered_json &announcement) {
    std::optional<QrPeer> parsed;
    try {
        // The announcement goes through the same text validation as a scanned identity.
        parsed = QrPeer::parse(jsonText(announcement), *state_->services().clock);
    } catch (const platform::FormatError &) {
        return; // unasked and invalid: dropped without a word
    }
    const HomeFields &fields = state_->fields();
    const QString id = parsed->deviceId();
    // An announcement of this device's own identity is ignored.
    if (fields.localPeer && id == fields.localPeer->deviceId()) return;
    const bool introduction = answersIntroduction(announcement);
    for (const QrPeer &known : fields.peers) {
        if (known.deviceId() != id) continue;
        // Announce to the identity pinned here, never to the addresses and
        // certificate the announcement brings: anyone on the network could
        // send those.
        if (introduction && fields.localPeer) announceQuietly(known, fields.localPeer->toJson());
        return;
    }
    const bool waiting = std::any_of(fields.pendingRequests.cbegin(), fields.pendingRequests.cend(),
                                     [&id](const PendingRequest &r) { return r.peer.deviceId() == id; });
    // Dropped when this id already waits, when 16 (`maxPendingRequests`) requests wait, or when
    // the state is unmounted.
    if (waiting || fields.pendingRequests.size() >= maxPendingRequests || !state_->mounted()) return;
    const PendingRequest request{*parsed, introduction};
    state_->update([&request](HomeFields &f) { f.pendingRequests.append(request); });
    // Started without awaiting; if a loop already runs, this call returns and that loop picks up
    // the new request.
    askPendingRequests();
}

QCoro::Task<void> PairingController::askPendingRequests() {
    auto keep = shared_from_this();
    // `askingRequests` lets only one dialog loop run at a time.
    if (state_->fields().askingRequests) co_return; // the running loop reaches the new request
    state_->update([](HomeFields &f) { f.askingRequests = true; });
    const auto dialogs = state_->services().pairingDialogs;
    try {
        while (state_->mounted() && !state_->fields().pendingRequests.isEmpty()) {
            // Copied, because the update below removes it from the list.
            const PendingRequest request = state_->fields().pendingRequests.first();
            QCoro::Task<std::optional<bool>> question = dialogs->askConnectionRequest(request.peer);
            // No answer (dismissed) and `false` both just remove the request.
            const std::optional<bool> answer = co_await question;
            if (!state_->mounted()) break;
            const QString id = request.peer.deviceId();
            state_->update([&id](HomeFields &f) {
                // Removes every waiting request with this id, not only the one asked about.
                f.pendingRequests.removeIf([&id](const PendingRequest &r) { return r.peer.deviceId() == id; });
            });
            // Validated again: an identity that expired meanwhile ends in the expiry note.
            if (answer == true) addPeer(jsonText(request.peer.toJson()), request.reciprocal);
        }
    } catch (...) {
        qDebug("Quaylet could not ask about a connection request: %s",
               qPrintable(platform::describeError(std::current_exception())));
    }
    // Reached after a normal end, a break or a logged failure, so a later request can start a new
    // loop.
    state_->update([](HomeFields &f) { f.askingRequests = false; });
}

QCoro::Task<void> PairingController::scanNetwork() {
    auto keep = shared_from_this();
    // Unlike `testPeer`, this guard lives in a controller field, not in `HomeFields`.
    if (sweeping_ || !state_->mounted()) co_return;
    if (!state_->fields().localPeer) {
        // The identity of this device is needed for the announcement after pairing.
        state_->snack(state_->l10n().deviceGettingReady());
        co_return;
    }
    sweeping_ = true;
    const HomeServices &services = state_->services();
    state_->snack(state_->l10n().networkLooking());
    QStringList answers;
    std::exception_ptr failure;
    try {
        QCoro::Task<QStringList> sweep = services.peerNetwork->scanLanReceivers();
        answers = co_await sweep;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Every exit below clears `sweeping_` before returning, so a later press can sweep again.
        sweeping_ = false;
        if (state_->mounted()) co_await state_->reportFailure(state_->l10n().networkFailed(), failure);
        co_return;
    }
    if (!state_->mounted()) {
        sweeping_ = false;
        co_return;
    }
    const QList<QrPeer> found = foundDevices(answers, state_->fields().localPeer, *services.clock);
    if (found.isEmpty()) {
        sweeping_ = false;
        state_->snack(state_->l10n().networkNone());
        co_return;
    }
    std::optional<QrPeer> chosen;
    // A device paired under another certificate is never taken without the
    // user, even when it is the only one that answered.
    if (found.size() == 1 && !repinsPairedDevice(state_->fields().peers, found.first())) {
        chosen = found.first();
    } else {
        QCoro::Task<std::optional<int>> pick = services.pairingDialogs->pickDevice(state_->l10n().networkDevicesTitle(), found);
        const std::optional<int> index = co_await pick;
        // The index is bounds-checked; a cancelled or out-of-range pick pairs with nothing.
        if (index && *index >= 0 && *index < found.size()) chosen = found.at(*index);
    }
    // `addPeer` validates the chosen identity again and may refuse it, for example if it expired
    // during the dialog.
    if (!chosen || !state_->mounted() || !addPeer(jsonText(chosen->toJson()))) {
        sweeping_ = false;
        co_return;
    }
    const QrPeer device = *chosen;
    // Unlike the quiet announcement that `addPeer` makes, the outcome of this one is shown to the
    // user.
    const ordered_json identity = state_->fields().localPeer->toJson();
    // Reused from the sweep; it is null here anyway, since a sweep failure returned earlier.
    failure = nullptr;
    try {
        QCoro::Task<void> announce = services.peerNetwork->announcePeer(identity, device);
        co_await announce;
    } catch (...) {
        failure = std::current_exception();
    }
    sweeping_ = false;
    if (!state_->mounted()) co_return;
    const QString name = shortPeerName(device.deviceName());
    if (failure) co_await state_->reportFailure(state_->l10n().networkNoAnswer(name), failure);
    else state_->snack(state_->l10n().networkAsked(name));
}

QCoro::Task<void> PairingController::scanBle() {
    auto keep = shared_from_this();
    if (!state_->mounted()) co_return;
    const HomeServices &services = state_->services();
    QCoro::Task<std::optional<QString>> page = services.pairingDialogs->scanNearby(services.ble);
    const std::optional<QString> text = co_await page;
    // `addPeer` validates the text and announces this device in return.
    if (text && state_->mounted()) addPeer(*text);
}

void PairingController::selectPeer(const QrPeer &peer) {
    const QString id = peer.deviceId();
    // Stores only the id, so a later re-pairing under the same id keeps the selection.
    state_->update([&id](HomeFields &f) { f.selectedPeerId = id; });
}

QCoro::Task<void> PairingController::connectPair(QrPeer first, QrPeer second) {
    auto keep = shared_from_this();
    const std::optional<QrPeer> local = state_->fields().localPeer;
    if (!local) {
        state_->snack(state_->l10n().pairNotReady());
        co_return;
    }
    const auto network = state_->services().peerNetwork;
    const QString firstName = shortPeerName(first.deviceName());
    const QString secondName = shortPeerName(second.deviceName());
    // The second device is handed the first's identity, introduced by this
    // one; when that fails, the other way round.
    QCoro::Task<Introduced> firstWay = introduce(network, first, *local, second);
    // The introduction catches its own failure, so awaiting it never throws here.
    const std::exception_ptr firstFailure = (co_await firstWay).failure;
    if (!firstFailure) {
        state_->snack(state_->l10n().pairDone(firstName, secondName));
        co_return;
    }
    // Reverse direction: the first device is handed the second's identity.
    QCoro::Task<Introduced> otherWay = introduce(network, second, *local, first);
    const std::exception_ptr secondFailure = (co_await otherWay).failure;
    if (!state_->mounted()) co_return;
    if (!secondFailure) {
        state_->snack(state_->l10n().pairDone(firstName, secondName));
        co_return;
    }
    co_await state_->reportFailure(
        state_->l10n().pairFailed(firstName, secondName), secondFailure,
        QStringLiteral("Make sure both devices are online and on the same network, then try pairing again. First attempt: ") +
            platform::describeError(firstFailure));
}

void PairingController::removePeer(const QrPeer &peer) {
    const QString id = peer.deviceId();
    state_->update([&id](HomeFields &f) {
        // Removes by id, so every entry with this id goes, whatever its fingerprint.
        f.peers.removeIf([&id](const QrPeer &p) { return p.deviceId() == id; });
        if (f.selectedPeerId == id) f.selectedPeerId.reset();
    });
    // Started without awaiting, like the other list changes.
    savePeers();
    sync_->removeProfilesOfDevices({id});
    state_->snack(state_->l10n().peerRemoved(shortPeerName(peer.deviceName())));
}

QCoro::Task<void> PairingController::testPeer(QrPeer peer) {
    auto keep = shared_from_this();
    // `testingPeerId` lets only one test run at a time.
    if (!state_->mounted() || state_->fields().testingPeerId) co_return;
    const QString id = peer.deviceId();
    // Set before awaiting so the device list can show which device is being tested.
    state_->update([&id](HomeFields &f) { f.testingPeerId = id; });
    std::exception_ptr failure;
    try {
        QCoro::Task<void> test = state_->services().peerNetwork->testPeerConnection(peer);
        co_await test;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the state is no longer mounted, the method returns without clearing `testingPeerId`.
    if (!state_->mounted()) co_return;
    state_->update([](HomeFields &f) { f.testingPeerId.reset(); });
    const QString name = shortPeerName(peer.deviceName());
    if (!failure) {
        state_->snack(state_->l10n().peerTestOk(name));
        co_return;
    }
    co_await state_->reportFailure(
        QStringLiteral("Could not connect to ") + name + QLatin1Char('.'), failure,
        QStringLiteral("Make sure both devices are online and on the same network, then try again. If needed, reconnect the device."));
}

} // namespace quaylet::detail
