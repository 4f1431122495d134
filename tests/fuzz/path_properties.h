/*
 * Property checks that the fuzz targets share for sanitised file names and relative paths, each
 * reporting a broken property through FUZZ_CHECK. checkSafeRelativePath splits on '/', checks each
 * segment as a name and then joins the whole path to a fixed root.
 */
#pragma once

#include "fuzz_support.h"

#include "app/transfer/received_files.h"

#include <QDir>
#include <QString>

namespace fuzz {

inline void checkSafeName(const QString &name) {
    // A name that safeFileName has already produced must come back unchanged when sanitised again.
    FUZZ_CHECK(quaylet::safeFileName(name) == name, "a sanitised name changes when sanitised again");
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)),
               "a sanitised name holds a separator or NUL");
}

// Never empty, never absolute, no ".", ".." or empty segment, and joined to a
// root it names something inside that root.
inline void checkSafeRelativePath(const QString &path) {
    FUZZ_CHECK(!path.isEmpty(), "a safe relative path is empty");
    FUZZ_CHECK(!path.startsWith(QLatin1Char('/')), "a safe relative path is absolute");
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        FUZZ_CHECK(!segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String(".."),
                   "a safe relative path holds an empty, . or .. segment");
        checkSafeName(segment);
    }
    const QString root = QStringLiteral("/received/root");
    // cleanPath folds "." and "..", so "a/../../x" would become "/received/x". The slash after the
    // root in the prefix test also rejects a result equal to the root itself.
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + path);
    FUZZ_CHECK(joined.startsWith(root + QLatin1Char('/')), "a safe relative path leads out of the root");
}

} // namespace fuzz
