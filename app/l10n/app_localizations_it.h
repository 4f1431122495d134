/*
 * Declares the Italian localization class: a final AppLocalizations subclass whose locale name
 * defaults to "it" and whose message declarations are expanded from a shared macro list.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Italian.
class AppLocalizationsIt final : public AppLocalizations {
public:
    explicit AppLocalizationsIt(QString localeName = QStringLiteral("it"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
