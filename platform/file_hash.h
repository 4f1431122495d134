#pragma once

#include <QByteArrayView>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// Lower-case hexadecimal SHA-256 of a file's bytes. The file is streamed on a
// worker thread, so neither the event loop nor memory is held by a large file.
// A file that cannot be read throws FileSystemError.
QCoro::Task<QString> sha256OfFile(QString path);

// Lower-case hexadecimal SHA-256 of bytes in memory.
QString sha256Hex(QByteArrayView bytes);

} // namespace platform
