#pragma once

#include <QString>

namespace app {

// The application's version string and build number.
QString appVersion();
QString appBuildNumber();

} // namespace app
