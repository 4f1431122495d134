/*
 * Declares the Turkish AppLocalizations subclass, whose locale name defaults to "tr" and whose
 * message overrides come from the shared macro list.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Turkish.
class AppLocalizationsTr final : public AppLocalizations {
public:
    explicit AppLocalizationsTr(QString localeName = QStringLiteral("tr"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
