/*
 * Turns the flat list of received files, keyed by "/"-separated relative paths, into a view of one
 * folder: the files directly in it and its first-level sub-folders with file counts. Two helpers
 * walk up one level and check whether a folder still has any file below it.
 */
#include "app/screens/received_folders.h"

#include <QHash>
#include <algorithm>

namespace quaylet {

ReceivedFolderView receivedFolderView(const QList<LocalFile> &files, const QString &folder) {
    // The trailing "/" stops folder "a/b" from matching "a/bc/x".
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    ReceivedFolderView view;
    if (folder.isEmpty()) view.files.reserve(files.size());
    QHash<QString, int> indexOfFolder;
    for (const LocalFile &file : files) {
        if (!prefix.isEmpty() && !file.relativePath.startsWith(prefix)) continue;
        const QStringView rest = QStringView(file.relativePath).mid(prefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // In folder "a", a file "a/b/c.txt" leaves "b/c.txt". It counts toward sub-folder "b", and
        // so does every deeper file under "b".
        if (slash < 0) {
            view.files.append(file);
            continue;
        }
        const QString name = rest.left(slash).toString();
        const auto found = indexOfFolder.constFind(name);
        if (found != indexOfFolder.constEnd()) {
            ++view.folders[*found].fileCount;
            continue;
        }
        indexOfFolder.insert(name, int(view.folders.size()));
        view.folders.append({name, prefix + name, 1});
    }
    // The stable sort keeps first-seen order among names that are equal ignoring case.
    std::stable_sort(view.folders.begin(), view.folders.end(), [](const ReceivedFolder &a, const ReceivedFolder &b) {
        return a.name.toLower() < b.name.toLower();
    });
    return view;
}

QString receivedParentFolder(const QString &folder) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // "a/b" gives "a"; a name with no "/" gives the top, "".
    return slash < 0 ? QString() : folder.left(slash);
}

bool receivedFolderExists(const QList<LocalFile> &files, const QString &folder) {
    // The trailing "/" keeps a file in "docs2" from counting as being in "docs".
    const QString prefix = folder + QLatin1Char('/');
    return std::any_of(files.cbegin(), files.cend(),
                       [&prefix](const LocalFile &file) { return file.relativePath.startsWith(prefix); });
}

} // namespace quaylet
