/*
 * Sorts file names into the received-files browser's categories and picks their icons by
 * lower-case extension, using the platform's extension lists. The `all` category has no list and
 * is treated as a separate case, matching every name.
 */
#include "app/screens/file_types.h"

#include "app/transfer/received_files.h"
#include "platform/media/file_extensions.h"

namespace quaylet {

const QStringList &categoryExtensions(FileCategory category) {
    // A static empty list lets a reference be returned both for `all` and for a value outside the
    // enum.
    static const QStringList none;
    switch (category) {
    case FileCategory::all: return none;
    case FileCategory::photos: return platform::photoExtensions();
    case FileCategory::videos: return platform::videoExtensions();
    case FileCategory::docs: return platform::documentExtensions();
    case FileCategory::audio: return platform::audioExtensions();
    }
    // Reached only by a value outside the enum, for which the compiler requires a return.
    return none;
}

icons::Icon categoryIcon(FileCategory category) {
    switch (category) {
    case FileCategory::all: return icons::Icon::apps;
    case FileCategory::photos: return icons::Icon::image;
    case FileCategory::videos: return icons::Icon::movie;
    case FileCategory::docs: return icons::Icon::description;
    case FileCategory::audio: return icons::Icon::audiotrack;
    }
    return icons::Icon::insertDriveFile;
}

QString fileExtension(const QString &name) { return platform::fileExtension(name); }

bool matchesCategory(FileCategory category, const QString &name) {
    // `all` is tested first because its extension list is empty and would match nothing.
    if (category == FileCategory::all) return true;
    return categoryExtensions(category).contains(fileExtension(name));
}

bool matchesCategory(FileCategory category, const LocalFile &file) { return matchesCategory(category, file.name); }

icons::Icon fileIcon(const QString &name) {
    const QString extension = fileExtension(name);
    // Categories are tried in display order; `all` never matches, so an extension found in two
    // lists gets the earlier category's icon.
    for (FileCategory category : fileCategories) {
        if (categoryExtensions(category).contains(extension)) return categoryIcon(category);
    }
    return icons::Icon::insertDriveFile;
}

// Both tests read the same platform lists as the photos and videos filters, so they agree with
// them.
bool isImageFile(const QString &name) { return categoryExtensions(FileCategory::photos).contains(fileExtension(name)); }
bool isVideoFile(const QString &name) { return categoryExtensions(FileCategory::videos).contains(fileExtension(name)); }

} // namespace quaylet
