#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// English: the reference texts, and the catalogue of every user whose
// preferred languages the app does not speak.
class AppLocalizationsEn final : public AppLocalizations {
public:
    explicit AppLocalizationsEn(QString localeName = QStringLiteral("en"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
