/*
 * Always returns an empty list of shared files.
 */
#include "app/devices/incoming_share_io.h"

namespace quaylet {

QCoro::Task<QList<IncomingSharedFile>> takeInitialSharedFiles() { co_return QList<IncomingSharedFile>{}; }

} // namespace quaylet
