/*
 * Implements the media library by calling a host method channel. Every call goes through call,
 * which turns channel errors and missing handlers into an empty answer. Each public method then
 * maps that answer, or its absence, to the neutral result its interface names. Page answers pass
 * through parseMediaPage, where BadAnswer discards a malformed page as a whole. Exported file
 * paths are cached per id.
 */
#include "app/devices/media_library_io.h"

#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/media/photo_library_folders.h"
#include "platform/url_opener.h"

namespace quaylet {
namespace {

// Thrown by the parsers and caught by parseMediaPage and count, which turn a malformed answer into
// an empty page or 0.
struct BadAnswer {};

// Only integer types pass; doubles, booleans and numeric strings count as faulty.
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// An integer entry; a missing or null entry gives `fallback`, anything else is faulty.
std::optional<qint64> integerEntry(const QVariantMap &map, const QString &key) {
    // A missing or null entry gives nullopt, and the caller supplies its own default.
    const auto found = map.constFind(key);
    if (found == map.constEnd() || found->isNull()) return std::nullopt;
    if (!isInteger(*found)) throw BadAnswer{};
    // For example, a ULongLong of 2^63 would wrap to a negative qint64, so it is rejected.
    if (found->typeId() == QMetaType::ULongLong && found->toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        throw BadAnswer{};
    return found->toLongLong();
}

// 100 million days either side of the epoch: the widest range whose every
// millisecond the date formatters (ICU, which counts in doubles) still tell apart.
constexpr qint64 maxMillisecondsFromEpoch = 8'640'000'000'000'000;

QDateTime localTime(qint64 millisecondsSinceEpoch) {
    // About 8.64e15 ms either way. An out-of-range or invalid time makes the whole answer faulty.
    if (millisecondsSinceEpoch > maxMillisecondsFromEpoch || millisecondsSinceEpoch < -maxMillisecondsFromEpoch)
        throw BadAnswer{};
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch);
    if (!time.isValid()) throw BadAnswer{};
    return time;
}

QString idText(const QVariant &value) {
    // Strings pass through unchanged and booleans become "true" or "false". Any other convertible
    // value is converted by Qt, and anything else gives an empty id.
    if (value.typeId() == QMetaType::QString) return value.toString();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.canConvert<QString>()) return value.toString();
    return {};
}

MediaAsset parseItem(const QVariantMap &item) {
    MediaAsset asset;
    asset.id = idText(item.value(QStringLiteral("id")));
    const QVariant video = item.value(QStringLiteral("video"));
    // Only a boolean true marks a video; any other value, or none, gives an image.
    asset.kind = video.typeId() == QMetaType::Bool && video.toBool() ? MediaKind::video : MediaKind::image;
    const auto created = integerEntry(item, QStringLiteral("created"));
    const auto modified = integerEntry(item, QStringLiteral("modified"));
    asset.created = localTime(created.value_or(0));
    // modified falls back to created, and both fall back to the epoch. For example, created 1000
    // with no modified gives both times one second after the epoch, in local time.
    asset.modified = localTime(modified ? *modified : created.value_or(0));
    // A missing width, height or duration gives 0, but a faulty one throws.
    asset.width = integerEntry(item, QStringLiteral("width")).value_or(0);
    asset.height = integerEntry(item, QStringLiteral("height")).value_or(0);
    asset.duration = std::chrono::milliseconds(integerEntry(item, QStringLiteral("duration")).value_or(0));
    return asset;
}

MediaAccess accessFromText(const std::optional<QVariant> &answer) {
    // An empty answer or a non-text answer means unsupported.
    if (!answer || answer->typeId() != QMetaType::QString) return MediaAccess::unsupported;
    const QString text = answer->toString();
    if (text == QLatin1String("granted")) return MediaAccess::granted;
    if (text == QLatin1String("limited")) return MediaAccess::limited;
    // The host's "denied" maps to blocked; any unrecognised text is unsupported.
    if (text == QLatin1String("denied")) return MediaAccess::blocked;
    if (text == QLatin1String("unknown")) return MediaAccess::unknown;
    return MediaAccess::unsupported;
}

// A text answer that is neither null nor empty; null for anything else.
std::optional<QString> nonEmptyText(const std::optional<QVariant> &answer) {
    if (!answer || answer->typeId() != QMetaType::QString) return std::nullopt;
    QString text = answer->toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

constexpr qint64 thumbnailSize = 220;

QVariantMap idArguments(const QString &id) { return QVariantMap{{QStringLiteral("id"), id}}; }

} // namespace

QList<MediaAsset> parseMediaPage(const QVariant &answer) {
    // A null or non-list answer gives an empty page.
    if (answer.isNull()) return {};
    if (answer.typeId() != QMetaType::QVariantList) return {};
    QList<MediaAsset> assets;
    try {
        for (const QVariant &element : answer.toList()) {
            // Elements that are not maps are skipped, but one faulty map empties the whole page.
            if (element.typeId() != QMetaType::QVariantMap) continue;
            assets.append(parseItem(element.toMap()));
        }
    } catch (const BadAnswer &) {
        return {};
    }
    return assets;
}

MacPhotosLibrary::MacPhotosLibrary(platform::MethodChannels &channels, UrlOpener openUrl, QUrl settingsUrl)
    : channels_(channels), openUrl_(std::move(openUrl)), settingsUrl_(std::move(settingsUrl)) {}

QCoro::Task<std::optional<QVariant>> MacPhotosLibrary::call(QString method, QVariant arguments) {
    // Only channel errors and missing handlers become an empty answer; any other exception passes
    // on to the caller.
    try {
        co_return co_await channels_.invokeMethod(QString::fromLatin1(photosChannel), method, arguments);
    } catch (const platform::ChannelError &) {
    } catch (const platform::MissingHandlerError &) {
    }
    co_return std::nullopt;
}

QCoro::Task<MediaAccess> MacPhotosLibrary::askAccess(QString method) {
    co_return accessFromText(co_await call(method));
}

QCoro::Task<MediaAccess> MacPhotosLibrary::access() { return askAccess(QStringLiteral("status")); }

QCoro::Task<MediaAccess> MacPhotosLibrary::request() { return askAccess(QStringLiteral("request")); }

QCoro::Task<bool> MacPhotosLibrary::hasAlbum() {
    const auto answer = co_await call(QStringLiteral("hasAlbum"));
    // True only for a boolean true answer.
    co_return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}

// One "counts" call answers every kind; the key picks "all", "images" or "videos", and a missing
// or faulty entry gives 0.
QCoro::Task<qint64> MacPhotosLibrary::count(bool album, std::optional<MediaKind> kind) {
    QVariantMap arguments;
    if (album) arguments.insert(QStringLiteral("album"), true);
    const auto answer = co_await call(QStringLiteral("counts"), arguments);
    if (!answer || answer->typeId() != QMetaType::QVariantMap) co_return 0;
    const QString key = !kind ? QStringLiteral("all")
                        : *kind == MediaKind::image ? QStringLiteral("images")
                                                    : QStringLiteral("videos");
    try {
        co_return integerEntry(answer->toMap(), key).value_or(0);
    } catch (const BadAnswer &) {
        co_return 0;
    }
}

QCoro::Task<QList<MediaAsset>> MacPhotosLibrary::page(bool album, std::optional<MediaKind> kind, qint64 page,
                                                      qint64 pageSize) {
    // QVariantMap orders its keys itself; the order below is the order the keys are meant in.
    QVariantMap arguments;
    // For example, page 2 with pageSize 50 asks for offset 100 and limit 50.
    arguments.insert(QStringLiteral("offset"), page * pageSize);
    arguments.insert(QStringLiteral("limit"), pageSize);
    // With a kind given, videos is true for videos and false for images; with none, the key is
    // left out and every kind is listed.
    if (kind) arguments.insert(QStringLiteral("videos"), *kind == MediaKind::video);
    if (album) arguments.insert(QStringLiteral("album"), true);
    const auto answer = co_await call(QStringLiteral("page"), arguments);
    // An empty answer gives an empty page, like every malformed one.
    if (!answer) co_return QList<MediaAsset>{};
    co_return parseMediaPage(*answer);
}

QCoro::Task<std::optional<QString>> MacPhotosLibrary::localPath(QString id) {
    // Only successful exports are cached, so an id whose export failed is asked again next time.
    if (const auto cached = exportedPaths_.constFind(id); cached != exportedPaths_.constEnd()) co_return *cached;
    // GCC 12 cannot hold a braced map inside a co_await expression, hence the local.
    const QVariantMap arguments = idArguments(id);
    // A missing, non-text or empty answer gives nullopt.
    const auto path = nonEmptyText(co_await call(QStringLiteral("export"), arguments));
    if (path) exportedPaths_.insert(id, *path);
    co_return path;
}

QCoro::Task<std::optional<QString>> MacPhotosLibrary::displayName(QString id) {
    const QVariantMap arguments = idArguments(id);
    co_return nonEmptyText(co_await call(QStringLiteral("name"), arguments));
}

QCoro::Task<std::optional<QByteArray>> MacPhotosLibrary::thumbnail(QString id) {
    QVariantMap arguments = idArguments(id);
    // The thumbnail edge length, 220, goes with the id.
    arguments.insert(QStringLiteral("size"), thumbnailSize);
    const auto answer = co_await call(QStringLiteral("thumbnail"), arguments);
    // Only a byte-array answer is returned as the image.
    if (!answer || answer->typeId() != QMetaType::QByteArray) co_return std::nullopt;
    co_return answer->toByteArray();
}

QCoro::Task<void> MacPhotosLibrary::openSettings() {
    // Hands the settings URL to the opener and completes at once.
    openUrl_(settingsUrl_);
    co_return;
}

std::unique_ptr<MediaLibrary> createPlatformMediaLibrary(platform::MethodChannels &channels,
                                                         platform::UrlOpener *opener) {
    // The settings folder is chosen among the photo library roots and opened as a local file URL.
    // The opener lambda gives false when no opener was passed.
    const QString folder = platform::photoLibrarySettingsFolder(platform::photoLibraryRoots());
    return std::make_unique<MacPhotosLibrary>(
        channels, [opener](const QUrl &url) { return opener && opener->openUrl(url); }, QUrl::fromLocalFile(folder));
}

} // namespace quaylet
