/*
 * Prepares files for sending: a MIME type for an upload, unique names for loose files, a fresh
 * size and time for each path, and recursive folder listings. listFolder drives a Walk, which
 * descends depth first and gathers regular files with paths relative to the folder's parent, so
 * every entry starts with the folder's own name. The first error ends the walk and keeps its
 * message and path. Send and sync listings differ only in whether modification times are read.
 */
#include "app/home/send_payload.h"

#include "app/screens/file_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace quaylet {

FileReadFailure::FileReadFailure(const QString &itemName)
    : QuayletError(QStringLiteral("Could not read \u201c%1\u201d from the photo library.").arg(itemName)) {}

QString uploadMimeType(const QString &fileName) {
    const QString extension = fileExtension(fileName);
    return extension.isEmpty() ? QStringLiteral("application/octet-stream") : QStringLiteral("application/") + extension;
}

namespace {

// "IMG_0001.JPG" -> "IMG_0001 (2).JPG"; the extension as fileExtension finds it.
QString numberedName(const QString &name, int number) {
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the start or the end is not an extension: ".bashrc" gives ".bashrc (2)", "a." gives
    // "a. (2)".
    if (dot <= 0 || dot == name.size() - 1) return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

qint64 modifiedMilliseconds(const struct stat &status) {
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

} // namespace

// Files with a relative path keep their names and are never counted. Each loose name is reserved
// up front, so for "a.jpg", "a.jpg", "a (2).jpg" the second becomes "a (3).jpg" while the third
// stays as it is.
void makeSendNamesUnique(QList<UploadFile> &files) {
    QSet<QString> taken;
    for (const UploadFile &file : files) {
        if (!file.relativePath) taken.insert(file.fileName);
    }
    QSet<QString> used;
    for (UploadFile &file : files) {
        if (file.relativePath) continue;
        if (!used.contains(file.fileName)) {
            used.insert(file.fileName);
            continue;
        }
        QString candidate;
        // Counts up from 2 until a name is neither among the original names nor already given out.
        for (int number = 2;; ++number) {
            candidate = numberedName(file.fileName, number);
            if (!taken.contains(candidate) && !used.contains(candidate)) break;
        }
        file.fileName = candidate;
        used.insert(candidate);
    }
}

QList<std::optional<FileNow>> statFiles(const QStringList &paths) {
    QList<std::optional<FileNow>> result;
    result.reserve(paths.size());
    for (const QString &path : paths) {
        struct stat status {};
        // stat follows links, so a link to a regular file counts; a missing path or anything that
        // is not a regular file gives an empty entry in that path's place.
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
            result.append(std::nullopt);
            continue;
        }
        result.append(FileNow{qint64(status.st_size), modifiedMilliseconds(status)});
    }
    return result;
}

namespace {

struct Walk {
    QString root;
    QString folderName;
    QList<PickedFile> entries;
    QString error;
    QString errorPath;
    bool withTimes = false;

    // Depth first, each folder's entries in name order.
    bool visit(const QString &folder) {
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir) {
            error = QStringLiteral("Cannot read %1: %2").arg(folder, errnoText(errno));
            errorPath = folder;
            return false;
        }
        QStringList names;
        // readdir returns null both at the end and on failure, so errno is cleared first and read
        // right after the loop to tell them apart.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name != QLatin1String(".") && name != QLatin1String("..")) names.append(name);
        }
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0) {
            error = QStringLiteral("Cannot read %1: %2").arg(folder, errnoText(readError));
            errorPath = folder;
            return false;
        }
        std::sort(names.begin(), names.end());
        for (const QString &name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            struct stat status {};
            // lstat does not follow links, so a link is neither a folder nor a regular file and is
            // skipped.
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
                // Gone since it was listed: nothing to send.
                if (errno == ENOENT) continue;
                error = QStringLiteral("Cannot read %1: %2").arg(path, errnoText(errno));
                errorPath = path;
                return false;
            }
            if (S_ISDIR(status.st_mode)) {
                if (!visit(path)) return false;
                continue;
            }
            // Only files are skipped for a leading dot; hidden folders were already descended into
            // above.
            if (!S_ISREG(status.st_mode) || name.startsWith(QLatin1Char('.'))) continue;
            // With root "/u/Photos", "/u/Photos/trip/a.jpg" gives "trip/a.jpg" and the relative
            // path "Photos/trip/a.jpg".
            QString inside = path.mid(root.size());
            if (inside.startsWith(QLatin1Char('/')) || inside.startsWith(QLatin1Char('\\'))) inside.remove(0, 1);
            PickedFile file;
            file.file.path = path;
            file.file.name = name;
            file.file.size = qint64(status.st_size);
            file.queued = true;
            file.relativePath = folderName + QLatin1Char('/') + inside;
            if (withTimes) {
                file.modified = QDateTime::fromMSecsSinceEpoch(modifiedMilliseconds(status), Qt::UTC);
            }
            entries.append(std::move(file));
        }
        return true;
    }
};

} // namespace

namespace {

FolderListing listFolder(const QString &root, bool withTimes) {
    FolderListing listing;
    const QStringList segments = QDir::fromNativeSeparators(root).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A root made only of separators, such as "/", has no last segment to send it under.
    if (segments.isEmpty()) {
        listing.error = QStringLiteral("The folder %1 has no name to send it under.").arg(root);
        listing.errorPath = root;
        return listing;
    }
    Walk walk;
    // A trailing separator is dropped so that cutting the root off each path leaves at most one
    // leading separator.
    walk.root = root.endsWith(QLatin1Char('/')) && root.size() > 1 ? root.chopped(1) : root;
    walk.folderName = segments.last();
    walk.withTimes = withTimes;
    if (walk.visit(walk.root)) {
        listing.entries = std::move(walk.entries);
    } else {
        listing.error = walk.error;
        listing.errorPath = walk.errorPath;
    }
    // The folder name is kept even when the walk failed; the entries gathered before the error are
    // not.
    listing.folderName = walk.folderName;
    return listing;
}

} // namespace

FolderListing listFolderToSend(const QString &root) { return listFolder(root, false); }

FolderListing listFolderToSync(const QString &root) { return listFolder(root, true); }

} // namespace quaylet
