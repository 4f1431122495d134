/*
 * Declares the Vietnamese localization, whose constructor defaults to the locale name "vi" and
 * whose message overrides come from expanding the shared message-list macro.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Vietnamese.
class AppLocalizationsVi final : public AppLocalizations {
public:
    explicit AppLocalizationsVi(QString localeName = QStringLiteral("vi"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
