#pragma once

#include "platform/ble.h"

#include <QDBusConnection>

namespace platform::bluez {

// Makes the BlueZ roles on `bus` (the system bus in the application; a private
// bus in tests).
class BluezRoles : public BleRoles {
public:
    explicit BluezRoles(QDBusConnection bus);
    std::unique_ptr<BlePeripheral> makePeripheral() override;
    std::unique_ptr<BleCentral> makeCentral() override;

private:
    QDBusConnection bus_;
};

} // namespace platform::bluez
