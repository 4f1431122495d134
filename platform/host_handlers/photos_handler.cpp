/*
 * Serves the photo channel's methods from a FolderPhotoLibrary. The handler rejects unknown method
 * names at once. Otherwise it starts a coroutine that awaits the library's index and filters and
 * pages its items. File checks, exports and thumbnails run on worker threads. Every outcome,
 * including exceptions and unknown ids, is replied as success, with no value where nothing could
 * be answered.
 */
#include "platform/host_handlers/photos_handler.h"

#include "platform/host_handlers/channel_arguments.h"
#include "platform/media/folder_photo_library.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

#include <qcoro/qcorofuture.h>

namespace platform {
namespace {

namespace args = channel_arguments;

constexpr qint64 defaultPageLimit = 100;
constexpr qint64 defaultThumbnailSize = 220;

QVariantMap itemMap(const PhotoLibraryItem &item) {
    QVariantMap map;
    map.insert(QStringLiteral("id"), item.id);
    map.insert(QStringLiteral("video"), item.video);
    map.insert(QStringLiteral("created"), item.createdMs);
    map.insert(QStringLiteral("modified"), item.modifiedMs);
    map.insert(QStringLiteral("duration"), item.durationMs);
    map.insert(QStringLiteral("width"), item.width);
    map.insert(QStringLiteral("height"), item.height);
    return map;
}

// Keeps index order. album restricts the result to items in the album; videos, when given, keeps
// only videos (true) or only images (false). The pointers are valid only while the index lives.
QList<const PhotoLibraryItem *> selectItems(const PhotoLibraryIndex &index, std::optional<bool> videos, bool album) {
    QList<const PhotoLibraryItem *> selected;
    for (const PhotoLibraryItem &item : index.items) {
        if (album && !item.inAlbum) continue;
        if (videos && item.video != *videos) continue;
        selected.append(&item);
    }
    return selected;
}

QList<PhotoLibraryItem> pageOf(const PhotoLibraryIndex &index, qint64 offset, qint64 limit, std::optional<bool> videos,
                               bool album) {
    const auto selected = selectItems(index, videos, album);
    QList<PhotoLibraryItem> page;
    const qint64 count = selected.size();
    // Negative values lie outside what the application sends; they get an empty page.
    if (offset < 0 || limit <= 0 || offset >= count) return page;
    // The end is clamped without computing offset + limit first, so a huge limit cannot overflow.
    // For example, count 250, offset 200 and limit 100 give items 200 to 249.
    const qint64 end = limit > count - offset ? count : offset + limit;
    for (qint64 i = offset; i < end; ++i) page.append(*selected[i]);
    return page;
}

QVariant countsOf(const PhotoLibraryIndex &index, bool album) {
    // Images are everything that is not a video, so the three counts always add up.
    const qint64 all = selectItems(index, std::nullopt, album).size();
    const qint64 videos = selectItems(index, true, album).size();
    QVariantMap counts;
    counts.insert(QStringLiteral("all"), all);
    counts.insert(QStringLiteral("videos"), videos);
    counts.insert(QStringLiteral("images"), all - videos);
    return counts;
}

// Whether the item's file still is a regular file: since the walk it may have
// been replaced by a link, or by a pipe that would hold a reader for good.
bool stillRegularFile(const QString &path) {
    struct stat info {};
    // lstat does not follow links, so a link, even to a regular file, fails here.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The item's own file: it already is local, so no copy is made.
QVariant exportedPath(QString path) {
    if (!stillRegularFile(path)) return {};
    return path;
}

QVariant thumbnailBytes(PhotoLibraryItem item, int size, VideoDecodeLimits limits) {
    if (!stillRegularFile(item.path)) return {};
    // A failed thumbnail answers no value rather than empty bytes.
    const QByteArray bytes = makeThumbnailJpeg(item, size, limits);
    if (bytes.isEmpty()) return {};
    return bytes;
}

const char *accessText(PhotoLibraryAccess access) {
    return access == PhotoLibraryAccess::granted ? "granted" : "denied";
}

QCoro::Task<QVariant> answer(std::shared_ptr<FolderPhotoLibrary> library, MethodCall call) {
    const QVariantMap arguments = call.argumentMap();
    const QString &method = call.method;
    if (method == QLatin1String("status") || method == QLatin1String("request")) {
        // The application asks for the access state at every reload of its library
        // view: the moment to look at the folders again.
        library->refresh();
        // The access check runs on a worker against the library's roots.
        const auto access = co_await QtConcurrent::run(&FolderPhotoLibrary::checkAccess, library->roots());
        co_return QString::fromLatin1(accessText(access));
    }
    // Every method below this point needs the index, which is awaited once per call.
    const auto index = co_await library->index();
    if (method == QLatin1String("counts")) {
        co_return countsOf(*index, args::boolean(arguments, QStringLiteral("album")).value_or(false));
    }
    if (method == QLatin1String("hasAlbum")) co_return index->hasAlbum;
    if (method == QLatin1String("page")) {
        // withSizes is awaited on the page alone, not on the whole selection.
        const QList<PhotoLibraryItem> page =
            co_await library->withSizes(pageOf(*index, args::integer(arguments, QStringLiteral("offset")).value_or(0),
                                               args::integer(arguments, QStringLiteral("limit")).value_or(defaultPageLimit),
                                               args::boolean(arguments, QStringLiteral("videos")),
                                               args::boolean(arguments, QStringLiteral("album")).value_or(false)));
        QVariantList answer;
        for (const PhotoLibraryItem &item : page) answer.append(itemMap(item));
        co_return answer;
    }
    // Ids are only ever looked up in the index, so no id can name a path.
    const PhotoLibraryItem *item = index->find(args::text(arguments, QStringLiteral("id")).value_or(QString()));
    if (!item) co_return QVariant();
    if (method == QLatin1String("name")) co_return QFileInfo(item->path).fileName();
    // Export hands back the item's own path, checked on a worker.
    if (method == QLatin1String("export")) co_return co_await QtConcurrent::run(exportedPath, item->path);
    // "thumbnail"
    qint64 size = args::integer(arguments, QStringLiteral("size")).value_or(defaultThumbnailSize);
    // Sizes outside 1 to INT_MAX fall back to 220, so the int cast cannot truncate. For example,
    // size 0 or 5000000000 becomes 220.
    if (size < 1 || size > std::numeric_limits<int>::max()) size = defaultThumbnailSize;
    co_return co_await QtConcurrent::run(thumbnailBytes, *item, int(size), library->videoLimits());
}

QCoro::Task<void> answerAndReply(std::shared_ptr<FolderPhotoLibrary> library, MethodCall call, ReplySink reply) {
    QVariant value;
    try {
        value = co_await answer(std::move(library), std::move(call));
    } catch (...) {
        // No photo call fails on the channel: whatever went wrong answers null.
    }
    reply(ChannelReply::success(value));
}

bool isPhotosMethod(const QString &method) {
    // These are the exact names answered. Because answer() treats any name not matched earlier as
    // "thumbnail", this list is what keeps other names out.
    static const QStringList methods = {"status", "request", "counts", "hasAlbum",
                                        "page",   "thumbnail", "export", "name"};
    return methods.contains(method);
}

} // namespace

MethodHandler makePhotosHandler(std::shared_ptr<FolderPhotoLibrary> library) {
    return [library](const MethodCall &call, ReplySink reply) {
        if (!isPhotosMethod(call.method)) {
            reply(ChannelReply::notImplemented());
            return;
        }
        // The coroutine is started and not awaited, so the handler returns before the reply is
        // sent.
        answerAndReply(library, call, std::move(reply));
    };
}

} // namespace platform
