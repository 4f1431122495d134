/*
 * Turns the build's preprocessor definitions into the version, build number, website, contact
 * address and jurisdiction values the library reads.
 */
#include "app/build_settings.h"

namespace quaylet {

QString appVersion() { return QStringLiteral(QUAYLET_VERSION); }
QString appBuildNumber() { return QStringLiteral(QUAYLET_BUILD_NUMBER); }
QUrl appWebsite() { return QUrl(QStringLiteral(QUAYLET_WEBSITE)); }
QString appContactEmail() { return QStringLiteral(QUAYLET_CONTACT_EMAIL); }
QString appJurisdiction() { return QStringLiteral(QUAYLET_JURISDICTION); }

} // namespace quaylet
