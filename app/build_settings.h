#pragma once

#include <QString>
#include <QUrl>

namespace quaylet {

// What the build gives the library (see app/CMakeLists.txt): the version is
// CMake's project version, the rest are cache variables whose defaults are
// reserved placeholders, to be set for a real release.
QString appVersion();
QString appBuildNumber();
// The app's website, opened from the menu and the privacy page.
QUrl appWebsite();
// The address for questions about the privacy statement.
QString appContactEmail();
// The jurisdiction whose law governs the privacy statement.
QString appJurisdiction();

} // namespace quaylet
