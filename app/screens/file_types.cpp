#include "app/screens/file_types.h"

#include "app/transfer/received_files.h"

namespace quaylet {

const QStringList &categoryExtensions(FileCategory category) {
    static const QStringList none;
    static const QStringList photos{"jpg", "jpeg", "png", "heic", "heif", "gif", "webp", "bmp", "tif", "tiff"};
    static const QStringList videos{"mp4", "mov", "m4v", "avi", "mkv", "webm"};
    static const QStringList docs{"pdf", "doc", "docx", "txt",  "md",    "rtf", "xls",  "xlsx",
                                  "csv", "ppt", "pptx", "pages", "numbers", "key", "json", "xml"};
    static const QStringList audio{"mp3", "m4a", "wav", "aac", "flac", "ogg", "aif", "aiff"};
    switch (category) {
    case FileCategory::all: return none;
    case FileCategory::photos: return photos;
    case FileCategory::videos: return videos;
    case FileCategory::docs: return docs;
    case FileCategory::audio: return audio;
    }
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

QString fileExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

bool matchesCategory(FileCategory category, const QString &name) {
    if (category == FileCategory::all) return true;
    return categoryExtensions(category).contains(fileExtension(name));
}

bool matchesCategory(FileCategory category, const LocalFile &file) { return matchesCategory(category, file.name); }

icons::Icon fileIcon(const QString &name) {
    const QString extension = fileExtension(name);
    for (FileCategory category : fileCategories) {
        if (categoryExtensions(category).contains(extension)) return categoryIcon(category);
    }
    return icons::Icon::insertDriveFile;
}

bool isImageFile(const QString &name) { return categoryExtensions(FileCategory::photos).contains(fileExtension(name)); }
bool isVideoFile(const QString &name) { return categoryExtensions(FileCategory::videos).contains(fileExtension(name)); }

} // namespace quaylet
