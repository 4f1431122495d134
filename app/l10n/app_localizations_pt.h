/*
 * Declares the Portuguese catalogue: a constructor whose locale name defaults to "pt", and message
 * overrides declared through one macro expansion.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Portuguese (Brazil).
class AppLocalizationsPt final : public AppLocalizations {
public:
    explicit AppLocalizationsPt(QString localeName = QStringLiteral("pt"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
