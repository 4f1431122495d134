#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The one table of file kinds by extension (lower case), shared by the
// received-files browser and the folder photo library, so that a picture or a
// video offered from the library is one again when it is received.
const QStringList &photoExtensions();
const QStringList &videoExtensions();
const QStringList &documentExtensions();
const QStringList &audioExtensions();

// The part of `name` after its last "."; empty when there is no dot, or the
// last dot is the first or the last character. Lower-cased.
QString fileExtension(const QString &name);

bool isPhotoFileName(const QString &name);
bool isVideoFileName(const QString &name);

} // namespace platform
