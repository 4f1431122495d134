// The hand-written plural table against ICU's CLDR rules, and the choice of a
// plural message's form from the forms it carries.
#include "app/l10n/app_localizations.h"
#include "app/l10n/plural_rules.h"
#include "tests/support/test_support.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <gtest/gtest.h>

#include <memory>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

class PluralCategoryAgainstIcu : public ::testing::TestWithParam<const char *> {};

TEST_P(PluralCategoryAgainstIcu, AgreesForEveryCountUpToTwoMillion) {
    const QString language = QString::fromLatin1(GetParam());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(GetParam()), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

    const QString names[] = {u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
    int mismatches = 0;
    for (int32_t n = 0; n <= 2'000'000 && mismatches < 5; ++n) {
        const icu::UnicodeString keyword = rules->select(n);
        const QString expected = QString::fromUtf16(reinterpret_cast<const char16_t *>(keyword.getBuffer()), keyword.length());
        const PluralCategory category = pluralCategory(language, static_cast<quint64>(n));
        if (names[static_cast<int>(category)] != expected) {
            ++mismatches;
            ADD_FAILURE() << GetParam() << " " << n << ": ICU says " << expected.toStdString() << ", table says "
                          << pluralCategoryName(category).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, PluralCategoryAgainstIcu,
                         ::testing::Values("en", "ar", "de", "es", "fr", "hi", "id", "it", "ja", "ko", "pt", "ru",
                                           "tr", "vi", "zh"),
                         [](const auto &info) { return std::string(info.param); });

TEST(PluralCategory, EveryCatalogueLanguageIsInTheTable) {
    // A language left out of the table would silently sort everything into other.
    EXPECT_EQ(pluralCategory(u"ar", 11), PluralCategory::Many);
    EXPECT_EQ(pluralCategory(u"ru_RU", 21), PluralCategory::One);
    EXPECT_EQ(pluralCategory(u"pt-BR", 0), PluralCategory::One);
    EXPECT_EQ(pluralCategory(u"nl", 1), PluralCategory::Other);
    // Counts beyond 32 bits keep their category.
    EXPECT_EQ(pluralCategory(u"ru", 10'000'000'021ULL), PluralCategory::One);
    EXPECT_EQ(pluralCategory(u"fr", 5'000'000'000'000ULL), PluralCategory::Many);
}

// Forms whose texts are their own names, so the choice is visible apart from any translation.
constexpr PluralForms all{u"zero", u"one", u"two", u"few", u"many", u"other"};
constexpr PluralForms oneOther{.one = u"one", .other = u"other"};
constexpr PluralForms otherOnly{.other = u"other"};
constexpr PluralForms russianSet{.one = u"one", .few = u"few", .many = u"many", .other = u"other"};
constexpr PluralForms fewWithoutTwo{.one = u"one", .few = u"few", .other = u"other"};
constexpr PluralForms romanceWithMany{.one = u"one", .many = u"many", .other = u"other"};
constexpr PluralForms zeroOneOther{.zero = u"zero", .one = u"one", .other = u"other"};

TEST(PluralForm, ChoiceFollowsExactCountsThenTheLanguagesCategory) {
    const struct {
        const char *language;
        const PluralForms *forms;
        quint64 count;
        const char16_t *expected;
    } cases[] = {
        // Arabic with all six forms.
        {"ar", &all, 0, u"zero"}, {"ar", &all, 1, u"one"}, {"ar", &all, 2, u"two"},
        {"ar", &all, 3, u"few"}, {"ar", &all, 5, u"few"}, {"ar", &all, 10, u"few"},
        {"ar", &all, 11, u"many"}, {"ar", &all, 99, u"many"}, {"ar", &all, 100, u"other"},
        {"ar", &all, 101, u"other"}, {"ar", &all, 102, u"other"}, {"ar", &all, 103, u"few"},
        {"ar", &all, 111, u"many"}, {"ar", &all, 1'000'000, u"other"},
        // Arabic send labels carry one and other only.
        {"ar", &oneOther, 0, u"other"}, {"ar", &oneOther, 1, u"one"}, {"ar", &oneOther, 2, u"other"},
        {"ar", &oneOther, 3, u"other"}, {"ar", &oneOther, 11, u"other"},
        // Category two without a two form takes the few form.
        {"ar", &fewWithoutTwo, 2, u"few"},
        // Russian.
        {"ru", &russianSet, 1, u"one"}, {"ru", &russianSet, 21, u"one"}, {"ru", &russianSet, 101, u"one"},
        {"ru", &russianSet, 2, u"few"}, {"ru", &russianSet, 3, u"few"}, {"ru", &russianSet, 4, u"few"},
        {"ru", &russianSet, 22, u"few"}, {"ru", &russianSet, 0, u"many"}, {"ru", &russianSet, 5, u"many"},
        {"ru", &russianSet, 11, u"many"}, {"ru", &russianSet, 12, u"many"}, {"ru", &russianSet, 14, u"many"},
        {"ru", &russianSet, 25, u"many"}, {"ru", &russianSet, 111, u"many"},
        // Russian send labels: few and many fall back to other, category one keeps its form.
        {"ru", &oneOther, 3, u"other"}, {"ru", &oneOther, 5, u"other"}, {"ru", &oneOther, 21, u"one"},
        // 0 is in category one in French, Portuguese and Hindi, not in English.
        {"fr", &oneOther, 0, u"one"}, {"pt", &oneOther, 0, u"one"}, {"hi", &oneOther, 0, u"one"},
        {"fr", &oneOther, 2, u"other"}, {"hi", &oneOther, 2, u"other"}, {"en", &oneOther, 0, u"other"},
        // Multiples of a million: many where present, else other.
        {"fr", &oneOther, 1'000'000, u"other"}, {"fr", &romanceWithMany, 1'000'000, u"many"},
        {"es", &romanceWithMany, 2'000'000, u"many"}, {"es", &romanceWithMany, 0, u"other"},
        {"it", &romanceWithMany, 1'000'001, u"other"},
        // Japanese has no category one, yet exactly 1 shows a one form.
        {"ja", &oneOther, 1, u"one"}, {"ja", &oneOther, 5, u"other"}, {"ja", &oneOther, 0, u"other"},
        {"ja", &oneOther, 21, u"other"}, {"zh", &otherOnly, 1, u"other"},
        // A zero form is taken for 0 in any language.
        {"en", &zeroOneOther, 0, u"zero"}, {"en", &zeroOneOther, 1, u"one"}, {"ru", &zeroOneOther, 0, u"zero"},
        {"en", &oneOther, 1, u"one"}, {"de", &oneOther, 2, u"other"}, {"tr", &oneOther, 1, u"one"},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(choosePluralForm(language, c.count, *c.forms).toString(), QStringView(c.expected).toString())
            << c.language << " " << c.count;
    }
}

} // namespace
} // namespace quaylet
