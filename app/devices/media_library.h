#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet {

enum class MediaKind { image, video };

// No code depends on the order of the values.
enum class MediaAccess {
    granted,     // full access
    limited,     // access to a subset the user chose
    blocked,     // refused or restricted
    unknown,     // not decided yet
    unsupported, // no usable answer from the host
};

// One library item, as the host listed it.
struct MediaAsset {
    QString id;
    MediaKind kind = MediaKind::image;
    QDateTime created;  // local time, whole seconds from this host
    QDateTime modified; // the creation time when the host gave none
    qint64 width = 0;
    qint64 height = 0;
    std::chrono::milliseconds duration{0}; // 0 for photos and when unknown

    bool operator==(const MediaAsset &) const = default;
};

// The user's photo and video library. No operation fails except openSettings:
// every host failure turns into the neutral result named beside it.
class MediaLibrary {
public:
    virtual ~MediaLibrary();

    // The current access, without asking the user; unsupported on failure.
    virtual QCoro::Task<MediaAccess> access() = 0;
    // The access after asking the user; unsupported on failure.
    virtual QCoro::Task<MediaAccess> request() = 0;
    // Whether the application's own album exists; false on failure.
    virtual QCoro::Task<bool> hasAlbum() = 0;
    // Items of `kind` (none: all kinds), in the library or the application's album; 0 on failure.
    virtual QCoro::Task<qint64> count(bool album = false, std::optional<MediaKind> kind = std::nullopt) = 0;
    // Up to pageSize items from index page x pageSize, newest first; empty on failure.
    virtual QCoro::Task<QList<MediaAsset>> page(bool album, std::optional<MediaKind> kind, qint64 page,
                                                qint64 pageSize) = 0;
    // The path of a local file holding the item, asked of the host once per id.
    virtual QCoro::Task<std::optional<QString>> localPath(QString id) = 0;
    // The file name the item had when it entered the library.
    virtual QCoro::Task<std::optional<QString>> displayName(QString id) = 0;
    // JPEG bytes of a 220-pixel thumbnail.
    virtual QCoro::Task<std::optional<QByteArray>> thumbnail(QString id) = 0;
    // Shows the place where the library's access is managed; the opener's failures pass on.
    virtual QCoro::Task<void> openSettings() = 0;
};

} // namespace quaylet
