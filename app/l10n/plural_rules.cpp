/*
 * Sorts a count into a plural category with integer rules chosen by the language part of the
 * locale. It then picks a message's form for a count, preferring exact 0, 1 and 2 forms, then the
 * category's form, then other.
 */
#include "app/l10n/plural_rules.h"

namespace quaylet {
namespace {

// The text before the first '_' or '-': "pt_BR" gives "pt", while "zh" stays "zh".
QStringView languageOf(QStringView locale) {
    for (qsizetype i = 0; i < locale.size(); ++i) {
        if (locale[i] == u'_' || locale[i] == u'-') return locale.left(i);
    }
    return locale;
}

bool isAnyOf(QStringView language, std::initializer_list<QStringView> codes) {
    for (QStringView code : codes) {
        if (language == code) return true;
    }
    return false;
}

// For example, 103 has remainder 3 and is Few, 111 is Many, while 100 and 102 fall through to
// Other.
PluralCategory arabic(quint64 n) {
    const quint64 mod100 = n % 100;
    if (n == 0) return PluralCategory::Zero;
    if (n == 1) return PluralCategory::One;
    if (n == 2) return PluralCategory::Two;
    if (mod100 >= 3 && mod100 <= 10) return PluralCategory::Few;
    if (mod100 >= 11) return PluralCategory::Many;
    return PluralCategory::Other;
}

// Never returns Other: 21 is One, 11 is Many, 22 is Few, 12 is Many, and 0 and 5 are Many.
PluralCategory russian(quint64 n) {
    const quint64 mod10 = n % 10;
    const quint64 mod100 = n % 100;
    if (mod10 == 1 && mod100 != 11) return PluralCategory::One;
    if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14)) return PluralCategory::Few;
    return PluralCategory::Many;
}

// Spanish, Italian, French and Portuguese: "many" holds the non-zero
// multiples of a million ("1 000 000 de fichiers").
bool isMillionMultiple(quint64 n) { return n != 0 && n % 1000000 == 0; }

} // namespace

// Matching is exact and case-sensitive, so "EN" or an unlisted language such as "ja" gets Other
// for every count.
PluralCategory pluralCategory(QStringView locale, quint64 n) {
    const QStringView language = languageOf(locale);
    if (language == u"ar") return arabic(n);
    if (language == u"ru") return russian(n);
    if (isAnyOf(language, {u"de", u"en", u"tr"})) return n == 1 ? PluralCategory::One : PluralCategory::Other;
    if (isAnyOf(language, {u"es", u"it"})) {
        if (n == 1) return PluralCategory::One;
        return isMillionMultiple(n) ? PluralCategory::Many : PluralCategory::Other;
    }
    if (isAnyOf(language, {u"fr", u"pt"})) {
        // Here 0 is One too, and 2 000 000 is Many.
        if (n <= 1) return PluralCategory::One;
        return isMillionMultiple(n) ? PluralCategory::Many : PluralCategory::Other;
    }
    if (language == u"hi") return n <= 1 ? PluralCategory::One : PluralCategory::Other;
    return PluralCategory::Other;
}

QString pluralCategoryName(PluralCategory category) {
    switch (category) {
    case PluralCategory::Zero: return QStringLiteral("zero");
    case PluralCategory::One: return QStringLiteral("one");
    case PluralCategory::Two: return QStringLiteral("two");
    case PluralCategory::Few: return QStringLiteral("few");
    case PluralCategory::Many: return QStringLiteral("many");
    case PluralCategory::Other: return QStringLiteral("other");
    }
    // Only a value outside the enum's members gets here.
    return QStringLiteral("other");
}

QStringView choosePluralForm(QStringView language, quint64 count, const PluralForms &forms) {
    // For English 0, a zero form is taken here before the rule's Other is ever consulted.
    if (count == 0 && !forms.zero.isNull()) return forms.zero;
    if (count == 1 && !forms.one.isNull()) return forms.one;
    if (count == 2 && !forms.two.isNull()) return forms.two;
    switch (pluralCategory(language, count)) {
    case PluralCategory::Zero:
        if (!forms.zero.isNull()) return forms.zero;
        break;
    case PluralCategory::One:
        if (!forms.one.isNull()) return forms.one;
        break;
    // Reached only for Arabic 2 without a two form, which then takes the few form.
    case PluralCategory::Two:
        if (!forms.two.isNull()) return forms.two;
        if (!forms.few.isNull()) return forms.few;
        break;
    case PluralCategory::Few:
        if (!forms.few.isNull()) return forms.few;
        break;
    case PluralCategory::Many:
        if (!forms.many.isNull()) return forms.many;
        break;
    case PluralCategory::Other:
        break;
    }
    // Other, and any category whose form is missing, ends here.
    return forms.other;
}

} // namespace quaylet
