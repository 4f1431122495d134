/*
 * Declares the Korean catalogue: the locale name defaults to "ko", and the message-list macro
 * declares every override.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Korean.
class AppLocalizationsKo final : public AppLocalizations {
public:
    explicit AppLocalizationsKo(QString localeName = QStringLiteral("ko"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
