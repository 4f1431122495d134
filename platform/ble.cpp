#include "platform/ble.h"

namespace platform {

QString bleStateName(BleState state) {
    switch (state) {
    case BleState::poweredOn: return QStringLiteral("poweredOn");
    case BleState::poweredOff: return QStringLiteral("poweredOff");
    case BleState::unauthorized: return QStringLiteral("unauthorized");
    case BleState::unsupported: return QStringLiteral("unsupported");
    case BleState::unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace platform

// Kept out of the library-wide moc unit, so linking these roles pulls in no
// other class's meta-object code.
#include "moc_ble.cpp"
