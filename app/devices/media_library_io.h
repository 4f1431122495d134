#pragma once

#include "app/devices/media_library.h"

#include <QHash>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform {
class MethodChannels;
class UrlOpener;
} // namespace platform

namespace quaylet {

inline constexpr auto photosChannel = "quaylet/photos";

// The media library answered by the host over "quaylet/photos". Every channel
// error, missing handler and answer of an unexpected shape becomes the
// operation's neutral result.
class MacPhotosLibrary final : public MediaLibrary {
public:
    // Opens a URL in the desktop's default way; its answer is not looked at.
    using UrlOpener = std::function<bool(const QUrl &)>;

    MacPhotosLibrary(platform::MethodChannels &channels, UrlOpener openUrl, QUrl settingsUrl);

    QCoro::Task<MediaAccess> access() override;
    QCoro::Task<MediaAccess> request() override;
    QCoro::Task<bool> hasAlbum() override;
    QCoro::Task<qint64> count(bool album = false, std::optional<MediaKind> kind = std::nullopt) override;
    QCoro::Task<QList<MediaAsset>> page(bool album, std::optional<MediaKind> kind, qint64 page,
                                        qint64 pageSize) override;
    QCoro::Task<std::optional<QString>> localPath(QString id) override;
    QCoro::Task<std::optional<QString>> displayName(QString id) override;
    QCoro::Task<std::optional<QByteArray>> thumbnail(QString id) override;
    QCoro::Task<void> openSettings() override;

private:
    QCoro::Task<MediaAccess> askAccess(QString method);
    // The answer of one call, or none when the call failed on the channel.
    QCoro::Task<std::optional<QVariant>> call(QString method, QVariant arguments = {});

    platform::MethodChannels &channels_;
    UrlOpener openUrl_;
    QUrl settingsUrl_;
    QHash<QString, QString> exportedPaths_;
};

// Reads one "page" answer; any faulty item empties the whole page.
QList<MediaAsset> parseMediaPage(const QVariant &answer);

// The library the home controller uses: the host's, whose settings are the
// library folder, opened through `opener` (none opens nothing).
std::unique_ptr<MediaLibrary> createPlatformMediaLibrary(platform::MethodChannels &channels,
                                                         platform::UrlOpener *opener);

} // namespace quaylet
