#pragma once

#include "app/transfer/transfer_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quaylet {

inline constexpr char deviceChannel[] = "quaylet/device";

// The display name to use: the stored name, else the host's user-visible
// computer name, else the machine's host name, else "Quaylet device".
QCoro::Task<QString> loadDeviceName(TransferContext context);

// Stores the trimmed name (an empty result is stored empty and then skipped).
QCoro::Task<void> saveDeviceName(TransferContext context, QString name);

} // namespace quaylet
