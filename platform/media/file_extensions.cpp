/*
 * Sorts file names into photo, video, document and audio kinds by their extension: each kind is a
 * lower-case list built once on first use, and fileExtension cuts and lower-cases a name's
 * extension so that it can be looked up in them.
 */
#include "platform/media/file_extensions.h"

namespace platform {

const QStringList &photoExtensions() {
    static const QStringList extensions{"jpg", "jpeg", "png", "heic", "heif", "gif",
                                        "webp", "bmp", "tif", "tiff", "avif", "dng"};
    return extensions;
}

const QStringList &videoExtensions() {
    // Not "ts": as often a TypeScript source as a video stream.
    static const QStringList extensions{"mp4", "mov", "m4v", "avi", "mkv", "webm",
                                        "3gp", "mts", "m2ts", "mpg", "mpeg", "wmv", "ogv"};
    return extensions;
}

const QStringList &documentExtensions() {
    static const QStringList extensions{"pdf", "doc", "docx", "txt",   "md",      "rtf", "xls",  "xlsx",
                                        "csv", "ppt", "pptx", "pages", "numbers", "key", "json", "xml"};
    return extensions;
}

const QStringList &audioExtensions() {
    static const QStringList extensions{"mp3", "m4a", "wav", "aac", "flac", "ogg", "aif", "aiff"};
    return extensions;
}

QString fileExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No extension when the only dot leads the name or the name ends in a dot: ".bashrc" gives dot
    // 0 and "clip." gives dot 5 of size 6, both empty, while "IMG.JPG" gives "jpg".
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

bool isPhotoFileName(const QString &name) { return photoExtensions().contains(fileExtension(name)); }
bool isVideoFileName(const QString &name) { return videoExtensions().contains(fileExtension(name)); }

} // namespace platform
