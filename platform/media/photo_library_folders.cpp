/*
 * Builds the list of photo library folders from candidate paths. Each candidate is resolved to a
 * clean absolute path. The home folder and "/" are dropped, and so is any candidate inside a
 * folder already kept, while a new folder removes kept folders inside it. The settings folder is
 * the first kept folder that exists.
 */
#include "platform/media/photo_library_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

// canonicalFilePath resolves symlinks but is empty for a path that does not exist, so the absolute
// path is used then; cleanPath removes trailing slashes and ".." parts.
QString normalized(const QString &path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool isInside(const QString &path, const QString &folder) {
    // Adding the slash keeps "/a/bc" from counting as inside "/a/b"; after cleanPath only "/"
    // already ends in '/'.
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

} // namespace

QStringList photoLibraryRoots(const QStringList &candidates, const QString &homeFolder) {
    const QString home = normalized(homeFolder);
    QStringList roots;
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty()) continue;
        const QString root = normalized(candidate);
        if (root == home || root == QStringLiteral("/")) continue;
        bool covered = false;
        for (const QString &kept : roots) covered = covered || isInside(root, kept);
        if (covered) continue;
        // With "/p/x" kept and "/p" coming next, "/p/x" is removed and "/p" appended; in the other
        // order "/p/x" is covered and skipped, so only "/p" remains either way.
        roots.removeIf([&](const QString &kept) { return isInside(kept, root); });
        roots.append(root);
    }
    return roots;
}

QStringList photoLibraryRoots() {
    return photoLibraryRoots({QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                              QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)},
                             QDir::homePath());
}

QString photoLibrarySettingsFolder(const QStringList &roots) {
    for (const QString &root : roots) {
        if (QFileInfo(root).isDir()) return root;
    }
    // When no root exists the first root is returned; an empty list gives the home path.
    return roots.value(0, QDir::homePath());
}

} // namespace platform
