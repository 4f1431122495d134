#pragma once

#include <QString>

namespace quaylet {

// The application's version string and build number.
QString appVersion();
QString appBuildNumber();

} // namespace quaylet
