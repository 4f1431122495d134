#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The name of the application's own album: a sub-folder of a library folder.
inline constexpr auto photoAlbumFolderName = "Quaylet";

// The folders the photo library is made of: the user's Pictures and Videos
// folders, each once, none inside another, and never the home folder itself
// (a desktop without those folders points them at home, which would list every
// file the user has).
QStringList photoLibraryRoots();

// The same rule applied to given candidates, for tests and other wirings.
QStringList photoLibraryRoots(const QStringList &candidates, const QString &homeFolder);

// The folder opened for the library's settings: the first root that exists,
// else the first root.
QString photoLibrarySettingsFolder(const QStringList &roots);

} // namespace platform
