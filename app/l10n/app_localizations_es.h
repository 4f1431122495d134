/*
 * Declares the Spanish localization class, which takes a locale name that defaults to es and
 * overrides the shared list of messages.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Spanish.
class AppLocalizationsEs final : public AppLocalizations {
public:
    explicit AppLocalizationsEs(QString localeName = QStringLiteral("es"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
