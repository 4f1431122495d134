#pragma once

#include "app/screens/icons.h"

#include <QString>
#include <QStringList>
#include <array>

namespace quaylet {

struct LocalFile;

// The filters of the received-files browser, in display order.
enum class FileCategory { all, photos, videos, docs, audio };
inline constexpr std::array<FileCategory, 5> fileCategories{FileCategory::all, FileCategory::photos,
                                                           FileCategory::videos, FileCategory::docs,
                                                           FileCategory::audio};

// The lower-case extensions of a category; empty for `all`, which matches every file.
const QStringList &categoryExtensions(FileCategory category);
icons::Icon categoryIcon(FileCategory category);

// The part of `name` after its last "."; empty when there is no dot, or the
// last dot is the first or the last character. Lower-cased.
QString fileExtension(const QString &name);

// Whether a file named `name` belongs to `category`.
bool matchesCategory(FileCategory category, const QString &name);
// Whether a received file belongs to `category` (its `name` is tested).
bool matchesCategory(FileCategory category, const LocalFile &file);

// The icon of the first category holding the name's extension, else a plain file.
icons::Icon fileIcon(const QString &name);

bool isImageFile(const QString &name);
bool isVideoFile(const QString &name);

} // namespace quaylet
