// Choosing the catalogue's language from the user's preferred locales.
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/app_localizations_registry.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The first preferred locale whose language is supported wins, whatever its region, script or
// encoding suffix. Entries that are unsupported or empty are skipped, and English is chosen when
// none is supported. For example, ["nl", "de_AT"] gives "de" because "nl" is skipped. Legacy codes
// like "in" resolve to their current language.
TEST(LocaleResolution, PreferredLocalesChooseTheFirstSupportedLanguage) {
    const struct {
        QStringList preferred;
        QString expected;
    } cases[] = {
        {{u"nl"_s, u"de_AT"_s}, u"de"_s},
        {{u"nl"_s}, u"en"_s},
        {{u"pt_BR"_s}, u"pt"_s},
        {{u"pt-PT"_s}, u"pt"_s},
        {{u"zh_Hant_TW"_s}, u"zh"_s},
        {{u"zh-Hans-CN"_s}, u"zh"_s},
        {{u"in"_s}, u"id"_s},
        {{u"in-ID"_s}, u"id"_s},
        {{u"C"_s}, u"en"_s},
        {{}, u"en"_s},
        {{u""_s, u"xx"_s, u"ja_JP"_s}, u"ja"_s},
        {{u"iw"_s, u"ji"_s, u"ru"_s}, u"ru"_s}, // Hebrew and Yiddish are not spoken
        {{u"fr_CA"_s, u"en_US"_s}, u"fr"_s},     // order counts, not English
        {{u"en-GB"_s, u"ar"_s}, u"en"_s},
        {{u"de_AT.UTF-8"_s}, u"de"_s},
        {{u"ara"_s}, u"ar"_s}, // an ISO 639-2 code
        {{u"gl"_s, u"he"_s, u"ko-KR"_s}, u"ko"_s},
    };
    // The failure message shows the whole preferred list.
    for (const auto &c : cases) {
        EXPECT_EQ(resolveAppLocale(c.preferred), c.expected) << c.preferred.join(u", ").toStdString();
    }
}

// The delegate accepts every supported bare code and also variants with a region, a script or a
// legacy code. It rejects unsupported languages, the C locale and the empty string. shouldReload
// is false when a delegate is compared with itself.
TEST(LocaleResolution, DelegateSupportsExactlyTheCatalogueLanguages) {
    const auto &delegate = AppLocalizations::delegate;
    for (const QString &code : appSupportedLocales()) EXPECT_TRUE(delegate.isSupported(code)) << code.toStdString();
    for (const QString &locale : {u"in"_s, u"pt_BR"_s, u"zh_Hant_TW"_s, u"en-US"_s})
        EXPECT_TRUE(delegate.isSupported(locale)) << locale.toStdString();
    for (const QString &locale : {u"he"_s, u"nl"_s, u"gl"_s, u"C"_s, u""_s, u"xx"_s, u"iw"_s})
        EXPECT_FALSE(delegate.isSupported(locale)) << locale.toStdString();
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Indonesian)));
    EXPECT_FALSE(delegate.isSupported(QLocale::c()));
    EXPECT_FALSE(delegate.shouldReload(delegate));
}

// English comes first, then the other languages in alphabetical order by code.
TEST(LocaleResolution, SupportedListStartsWithEnglishAndHoldsBareCodes) {
    const QStringList expected = {u"en"_s, u"ar"_s, u"de"_s, u"es"_s, u"fr"_s, u"hi"_s, u"id"_s, u"it"_s,
                                  u"ja"_s, u"ko"_s, u"pt"_s, u"ru"_s, u"tr"_s, u"vi"_s, u"zh"_s};
    EXPECT_EQ(appSupportedLocales(), expected);
}

// Lookup strips the region and script and maps legacy codes, so the catalogue reports the bare
// code. Any English variant gives an instance of AppLocalizationsEn.
TEST(LocaleResolution, LookupNamesTheCatalogueByItsBareCode) {
    EXPECT_EQ(lookupAppLocalizations(u"ja_JP"_s)->localeName(), u"ja"_s);
    EXPECT_EQ(lookupAppLocalizations(u"in"_s)->localeName(), u"id"_s);
    EXPECT_EQ(lookupAppLocalizations(u"zh_Hant_TW"_s)->localeName(), u"zh"_s);
    for (const QString &code : appSupportedLocales()) {
        const auto catalogue = lookupAppLocalizations(code);
        EXPECT_EQ(catalogue->localeName(), code);
        // Every catalogue, whatever its language, has a text for a message.
        EXPECT_FALSE(catalogue->actionOk().isEmpty()) << code.toStdString();
    }
    EXPECT_NE(dynamic_cast<AppLocalizationsEn *>(lookupAppLocalizations(u"en_GB"_s).get()), nullptr);
}

// Loading is synchronous: the future it returns is already finished.
TEST(LocaleResolution, LoadIsFinishedWhenReturned) {
    const auto future = AppLocalizations::delegate.load(u"pt_BR"_s);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result()->localeName(), u"pt"_s);
}

// Lookup must throw rather than return. The error keeps the locale exactly as passed, and its
// message quotes that locale.
TEST(LocaleResolution, LookupOfAnUnsupportedLocaleNamesIt) {
    for (const QString &locale : {u"nl_NL"_s, u"he"_s, u"C"_s, u"klingon"_s}) {
        try {
            lookupAppLocalizations(locale);
            ADD_FAILURE() << "no error for " << locale.toStdString();
        } catch (const UnsupportedLocaleError &error) {
            EXPECT_EQ(error.locale(), locale);
            EXPECT_TRUE(error.message().contains(u"unsupported locale \""_s + locale + u'"'))
                << error.message().toStdString();
        }
    }
}

// Registering fails for a language that already has a class and for one outside the supported
// list. A language that was refused has no factory, so its lookup returns nullptr.
TEST(LocaleResolution, RegistryTakesEachSupportedLanguageOnce) {
    EXPECT_TRUE(registeredAppLocalizationCodes().contains(u"en"_s));
    for (const QString &code : registeredAppLocalizationCodes()) {
        EXPECT_TRUE(appSupportedLocales().contains(code));
        EXPECT_EQ(registeredAppLocalizations(code)(code)->localeName(), code);
    }
    // A second class for a language, or a language outside the list, is refused.
    EXPECT_FALSE(registerAppLocalizations(u"en", &createAppLocalizations<AppLocalizationsEn>));
    EXPECT_FALSE(registerAppLocalizations(u"nl", &createAppLocalizations<AppLocalizationsEn>));
    EXPECT_EQ(registeredAppLocalizations(u"nl"), nullptr);
}

// Lookup must build the very class that was registered, compared by dynamic type. For every
// language but English, navSend must differ from the English text, which catches a catalogue that
// inherits the English texts unchanged.
TEST(LocaleResolution, EverySupportedLanguageSpeaksWithItsOwnClass) {
    EXPECT_EQ(registeredAppLocalizationCodes(), appSupportedLocales());
    EXPECT_EQ(appSupportedLocales().size(), 15);
    const AppLocalizationsEn english;
    for (const QString &code : appSupportedLocales()) {
        SCOPED_TRACE(code.toStdString());
        const std::unique_ptr<AppLocalizations> loaded = lookupAppLocalizations(code);
        const std::unique_ptr<AppLocalizations> registered = registeredAppLocalizations(code)(code);
        EXPECT_EQ(typeid(*loaded), typeid(*registered));
        EXPECT_EQ(loaded->localeName(), code);
        // No language falls back to the English texts.
        if (code != u"en"_s) {
            EXPECT_NE(loaded->navSend(), english.navSend());
        }
    }
}

} // namespace
} // namespace quaylet
