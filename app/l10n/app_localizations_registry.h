#pragma once

// Where each language's catalogue class makes itself known. A language's own
// source file registers its class with one line, run when the library loads:
//
//   [[maybe_unused]] const bool registered =
//       registerAppLocalizations(u"ar", &createAppLocalizations<AppLocalizationsAr>);
//
// so adding a language touches no shared file.

#include "app/l10n/app_localizations.h"

#include <memory>

namespace quaylet {

using AppLocalizationsFactory = std::unique_ptr<AppLocalizations> (*)(const QString &localeName);

template <class Language>
std::unique_ptr<AppLocalizations> createAppLocalizations(const QString &localeName) {
    return std::make_unique<Language>(localeName);
}

// Records the class of a supported language code. Returns false, registering
// nothing, for a code outside appSupportedLocales() or one already registered.
bool registerAppLocalizations(QStringView code, AppLocalizationsFactory factory);

// The class registered for a supported code, or nullptr.
AppLocalizationsFactory registeredAppLocalizations(QStringView code);

// The codes with a class of their own, in the order of appSupportedLocales().
QStringList registeredAppLocalizationCodes();

} // namespace quaylet
