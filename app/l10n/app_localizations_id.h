/*
 * Declares the Indonesian localization class, whose locale name defaults to "id" and whose message
 * overrides come from the shared message-list macro.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Indonesian.
class AppLocalizationsId final : public AppLocalizations {
public:
    explicit AppLocalizationsId(QString localeName = QStringLiteral("id"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
