/*
 * Declares the French AppLocalizations subclass; the messages macro expands into its override
 * declarations, and the locale name defaults to "fr".
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// French.
class AppLocalizationsFr final : public AppLocalizations {
public:
    explicit AppLocalizationsFr(QString localeName = QStringLiteral("fr"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
