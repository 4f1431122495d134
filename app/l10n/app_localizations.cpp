/*
 * Picks the app's language and builds its message catalogue. A fixed table holds one factory per
 * entry of appSupportedLocales and is filled by registerAppLocalizations. Any locale string is
 * first reduced by normalizedLanguageCode to a bare language code, then matched exactly against
 * that list. lookupAppLocalizations and the delegate's load build a catalogue from the registered
 * factory, while of returns the catalogue of the LocalizationScope enclosing a QObject.
 */
#include "app/l10n/app_localizations.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/localization_scope.h"

#include <array>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Must equal the length of the list in appSupportedLocales, because a slot's index is its code's
// position in that list.
constexpr qsizetype supportedCount = 15;

std::array<AppLocalizationsFactory, supportedCount> &registry() {
    // A function-local static, so the table exists on first use, however early a registration
    // comes.
    static std::array<AppLocalizationsFactory, supportedCount> factories{};
    return factories;
}

qsizetype supportedIndex(QStringView code) {
    const QStringList &supported = appSupportedLocales();
    for (qsizetype i = 0; i < supported.size(); ++i) {
        // The match is exact and case-sensitive, so a code that was not normalized, or "C", gives
        // -1.
        if (supported[i] == code) return i;
    }
    return -1;
}

// Every supported language registers a class of its own; a code without one
// means a language file is missing from the build, which no user should meet
// as silently English texts.
AppLocalizationsFactory factoryFor(const QString &code) {
    if (AppLocalizationsFactory factory = registeredAppLocalizations(code)) return factory;
    // The code is supported but nothing registered a factory for it.
    throw platform::StateError(u"no message catalogue is registered for \""_s + code + u'"');
}

} // namespace

const detail::AppLocalizationsDelegate AppLocalizations::delegate;

AppLocalizations::AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}

AppLocalizations::~AppLocalizations() = default;

const AppLocalizations &AppLocalizations::of(const QObject *context) {
    const LocalizationScope *scope = LocalizationScope::enclosing(context);
    if (scope == nullptr) {
        // The message names the object's class and objectName, or says that no object was given.
        const QString what = context == nullptr
            ? u"no object"_s
            : QString::fromLatin1(context->metaObject()->className()) + u" \""_s + context->objectName() + u'"';
        throw platform::StateError(u"no localisation scope encloses "_s + what);
    }
    return scope->localizations();
}

QString AppLocalizations::plural(quint64 count, const PluralForms &forms,
                                 std::initializer_list<MessageArgument> arguments) const {
    return formatMessage(choosePluralForm(localeName_, count, forms), arguments);
}

bool detail::AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
    return isSupported(locale.name());
}

bool detail::AppLocalizationsDelegate::isSupported(const QString &locale) const {
    // For example, "de_CH" reduces to "de" and is supported, while anything reducing to "C" never
    // is.
    return supportedIndex(normalizedLanguageCode(locale)) >= 0;
}

QFuture<std::shared_ptr<const AppLocalizations>> detail::AppLocalizationsDelegate::load(const QString &locale) const {
    // An unsupported or unregistered locale throws here, before any future exists, not inside the
    // future.
    return QtFuture::makeReadyFuture(std::shared_ptr<const AppLocalizations>(lookupAppLocalizations(locale)));
}

const QStringList &appSupportedLocales() {
    static const QStringList supported = {u"en"_s, u"ar"_s, u"de"_s, u"es"_s, u"fr"_s, u"hi"_s, u"id"_s, u"it"_s,
                                          u"ja"_s, u"ko"_s, u"pt"_s, u"ru"_s, u"tr"_s, u"vi"_s, u"zh"_s};
    return supported;
}

QString normalizedLanguageCode(const QString &locale) {
    // QLocale replaces deprecated subtags by CLDR's alias table ("in" -> "id")
    // and reads "_" or "-" separators, scripts, regions and a codeset suffix.
    const QLocale::Language language = QLocale(locale).language();
    // "C" is not in the supported list, so locales without a real language fall through to the
    // next preference.
    if (language == QLocale::C || language == QLocale::AnyLanguage) return u"C"_s;
    return QLocale::languageToCode(language);
}

QString resolveAppLocale(const QStringList &preferredLocales) {
    for (const QString &preferred : preferredLocales) {
        const QString code = normalizedLanguageCode(preferred);
        if (supportedIndex(code) >= 0) return code;
    }
    // If no preference matches, the first entry, English, is used. For example, ["sv-SE"] gives
    // "en", while ["fr-CA", "en"] gives "fr".
    return appSupportedLocales().front();
}

QStringList systemPreferredLocales() { return QLocale::system().uiLanguages(); }

UnsupportedLocaleError::UnsupportedLocaleError(const QString &locale)
    : QuayletError(u"The message catalogue loader failed to load the unsupported locale \""_s + locale + u"\"."_s),
      locale_(locale) {}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale) {
    const QString code = normalizedLanguageCode(locale);
    if (supportedIndex(code) < 0) throw UnsupportedLocaleError(locale);
    // The factory gets the normalized code, while the error keeps the locale string as it was
    // asked for.
    return factoryFor(code)(code);
}

bool registerAppLocalizations(QStringView code, AppLocalizationsFactory factory) {
    const qsizetype index = supportedIndex(code);
    // The code is not normalized here. A second factory for the same code is refused, so the first
    // registration wins.
    if (index < 0 || factory == nullptr || registry()[index] != nullptr) return false;
    registry()[index] = factory;
    return true;
}

AppLocalizationsFactory registeredAppLocalizations(QStringView code) {
    const qsizetype index = supportedIndex(code);
    return index < 0 ? nullptr : registry()[index];
}

QStringList registeredAppLocalizationCodes() {
    QStringList codes;
    for (qsizetype i = 0; i < supportedCount; ++i) {
        // Codes come in the order of the supported list, not the order they were registered in.
        if (registry()[i] != nullptr) codes.append(appSupportedLocales()[i]);
    }
    return codes;
}

} // namespace quaylet
