#include "app/home/sync_controller.h"

#include "app/home/home_state.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <nlohmann/json.hpp>

namespace quaylet::detail {

namespace {

constexpr auto syncConfigsKey = "sync_configs";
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

QCoro::Task<void> SyncController::loadSyncConfigs() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        platform::Preferences &preferences = *state_->services().preferences;
        const auto text = preferences.getString(QString::fromLatin1(syncConfigsKey));
        QList<SyncConfig> configs = text ? parseSyncConfigs(*text) : QList<SyncConfig>{};
        if (configs.isEmpty()) {
            const auto legacyPeer = preferences.getString(QString::fromLatin1(legacySyncPeerKey));
            const auto &peers = state_->fields().peers;
            if (legacyPeer && std::any_of(peers.cbegin(), peers.cend(),
                                          [&legacyPeer](const QrPeer &p) { return p.deviceId() == *legacyPeer; })) {
                configs.append(SyncConfig{state_->services().newUuid(), SyncSource::gallery, *legacyPeer, std::nullopt});
            }
        }
        if (!state_->mounted()) co_return;
        state_->update([&configs](HomeFields &f) { f.syncConfigs = std::move(configs); });
        restored_ = true;
        co_await saveSyncConfigs();
        preferences.remove(QString::fromLatin1(legacySyncPeerKey));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug("Quaylet could not restore Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not restore Sync jobs."), failure);
}

QCoro::Task<void> SyncController::saveSyncConfigs() {
    auto keep = shared_from_this();
    if (!restored_) co_return;
    std::exception_ptr failure;
    try {
        auto list = nlohmann::ordered_json::array();
        for (const SyncConfig &config : state_->fields().syncConfigs) list.push_back(config.toJson());
        state_->services().preferences->setStringDurably(QString::fromLatin1(syncConfigsKey),
                                                  QString::fromStdString(list.dump()));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug("Quaylet could not save Sync profiles: %s", qPrintable(platform::describeError(failure)));
    co_await state_->reportFailure(QStringLiteral("Could not save Sync jobs."), failure);
}

} // namespace quaylet::detail
