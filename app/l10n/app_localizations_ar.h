/*
 * Declares the Arabic localization class, whose message overrides come from expanding the shared
 * message-list macro, with the locale name defaulting to ar.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Arabic.
class AppLocalizationsAr final : public AppLocalizations {
public:
    explicit AppLocalizationsAr(QString localeName = QStringLiteral("ar"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
