/*
 * Declares the Chinese catalogue, which overrides every message of the shared message list and is
 * named "zh" unless another locale name is passed.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_messages.h"

namespace quaylet {

// Chinese (simplified).
class AppLocalizationsZh final : public AppLocalizations {
public:
    explicit AppLocalizationsZh(QString localeName = QStringLiteral("zh"));

    QUAYLET_APP_LOCALIZATIONS_MESSAGES(QUAYLET_DECLARE_MESSAGE_OVERRIDE)
};

} // namespace quaylet
