/*
 * A factory for the BlueZ roles: each call makes a new Peripheral or Central on the one stored
 * D-Bus connection, owned by the caller.
 */
#include "platform/bluez/bluez_roles.h"

#include "platform/bluez/bluez_central.h"
#include "platform/bluez/bluez_peripheral.h"

namespace platform::bluez {

BluezRoles::BluezRoles(QDBusConnection bus) : bus_(std::move(bus)) {}

std::unique_ptr<BlePeripheral> BluezRoles::makePeripheral() { return std::make_unique<Peripheral>(bus_); }

std::unique_ptr<BleCentral> BluezRoles::makeCentral() { return std::make_unique<Central>(bus_); }

} // namespace platform::bluez
