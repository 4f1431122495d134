/*
 * Declares the final German AppLocalizations class: its message overrides come from the shared
 * message macro, and its locale name defaults to "de".
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// German.
class AppLocalizationsDe final : public AppLocalizations {
public:
    explicit AppLocalizationsDe(QString localeName = QStringLiteral("de"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
