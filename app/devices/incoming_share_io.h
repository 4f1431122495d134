#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quaylet {

// A file another application shared into this one.
struct IncomingSharedFile {
    QString path;
};

// The files shared in since the last call. Nothing shares files into this
// desktop application, so the list is always empty.
QCoro::Task<QList<IncomingSharedFile>> takeInitialSharedFiles();

} // namespace quaylet
