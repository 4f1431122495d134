/*
 * Returns fixed version and build-number texts, building a new string on each call.
 */
#include "app/app_version.h"

namespace quaylet {

QString appVersion() { return QStringLiteral("1.0.0"); }
QString appBuildNumber() { return QStringLiteral("1"); }

} // namespace quaylet
