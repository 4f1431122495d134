#include "app/home/sync_controller.h"

#include "app/home/home_state.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

constexpr auto legacySyncPeerKey = "sync_peer_id";

QList<SyncConfig> parseSyncConfigs(const QString &text) {
    const auto list = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) {
        throw platform::FormatError(QStringLiteral("The saved Sync jobs are not a list."));
    }
    QList<SyncConfig> configs;
    for (const auto &element : list) {
        if (auto config = SyncConfig::fromJson(element)) configs.append(std::move(*config));
    }
    return configs;
}

} // namespace

QList<SyncConfig> SyncController::readSyncConfigs() {
    const auto text = stored_.read(*state_->services().preferences);
    if (!text) return {};
    try {
        return parseSyncConfigs(*text);
    } catch (...) {
        stored_.markUnreadable(*text);
        throw;
    }
}

void SyncController::mergeRestored(QList<SyncConfig> restored) {
    state_->update([&restored](HomeFields &f) {
        QSet<QString> ids;
        for (const SyncConfig &config : restored) ids.insert(config.id);
        for (const SyncConfig &added : f.syncConfigs) {
            if (!ids.contains(added.id)) restored.append(added);
        }
        f.syncConfigs = std::move(restored);
    });
    stored_.markRestored();
}

QCoro::Task<void> SyncController::loadSyncConfigs() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        platform::Preferences &preferences = *state_->services().preferences;
        QList<SyncConfig> configs = readSyncConfigs();
        std::optional<QString> legacyPeer;
        if (configs.isEmpty()) legacyPeer = preferences.getString(QString::fromLatin1(legacySyncPeerKey));
        const auto &peers = state_->fields().peers;
        if (legacyPeer && std::any_of(peers.cbegin(), peers.cend(),
                                      [&legacyPeer](const QrPeer &p) { return p.deviceId() == *legacyPeer; })) {
            configs.append(SyncConfig{state_->services().newUuid(), SyncSource::gallery, *legacyPeer, std::nullopt});
        }
        if (!state_->mounted()) co_return;
        mergeRestored(std::move(configs));
        // Every time: entries that did not parse leave the store for good. The
        // older setting goes only once the profile made from it is stored.
        if (co_await saveSyncConfigs()) preferences.remove(QString::fromLatin1(legacySyncPeerKey));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug("Quaylet could not restore Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not restore Sync jobs."), failure);
    if (saveWanted_ && stored_.mayWrite()) co_await saveSyncConfigs();
}

QCoro::Task<bool> SyncController::saveSyncConfigs() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    if (stored_.readFailed()) {
        // The store could not be read at start-up: read it now, or this save
        // fails where the user sees it.
        try {
            QList<SyncConfig> restored = readSyncConfigs();
            if (state_->mounted()) mergeRestored(std::move(restored));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!stored_.mayWrite()) {
        if (!failure) {
            saveWanted_ = true;
            co_return false;
        }
    } else {
        saveWanted_ = false;
        try {
            auto list = nlohmann::ordered_json::array();
            for (const SyncConfig &config : state_->fields().syncConfigs) list.push_back(config.toJson());
            stored_.write(*state_->services().preferences, QString::fromStdString(list.dump()));
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    qDebug("Quaylet could not save Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not save Sync jobs."), failure);
    co_return false;
}

} // namespace quaylet::detail
