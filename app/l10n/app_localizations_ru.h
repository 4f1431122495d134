/*
 * Declares the Russian AppLocalizations subclass, defaulting its locale name to "ru" and declaring
 * each message override through the shared macro list.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Russian.
class AppLocalizationsRu final : public AppLocalizations {
public:
    explicit AppLocalizationsRu(QString localeName = QStringLiteral("ru"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
