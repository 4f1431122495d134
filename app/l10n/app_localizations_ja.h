/*
 * Declares the Japanese localization class: a final AppLocalizations subclass whose locale name
 * defaults to "ja" and whose message declarations are expanded from a shared macro list.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Japanese.
class AppLocalizationsJa final : public AppLocalizations {
public:
    explicit AppLocalizationsJa(QString localeName = QStringLiteral("ja"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
