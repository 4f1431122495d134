/*
 * Declares the Hindi localization class, whose locale name defaults to "hi" and whose message
 * overrides come from the shared message-list macro.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Hindi.
class AppLocalizationsHi final : public AppLocalizations {
public:
    explicit AppLocalizationsHi(QString localeName = QStringLiteral("hi"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
