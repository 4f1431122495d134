#pragma once

// Plural categories of the catalogue's languages and the choice of a plural
// message's form. Counts are non-negative integers, so only the integer part
// of each language's rules is needed.

#include <QString>
#include <QStringView>

namespace quaylet {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The plural category of `count` in `language` (a language code such as "ru";
// a region or script after '_' or '-' is ignored). Languages outside the
// catalogue's list sort every count into Other.
PluralCategory pluralCategory(QStringView language, quint64 count);

// "zero", "one", "two", "few", "many" or "other".
QString pluralCategoryName(PluralCategory category);

// The forms a plural message carries in one language; a null view means the
// message has no form of that category. `other` is always present.
struct PluralForms {
    QStringView zero;
    QStringView one;
    QStringView two;
    QStringView few;
    QStringView many;
    QStringView other;
};

// The form shown for `count`:
//  1. 0 takes the zero form, 1 the one form, 2 the two form, where present,
//     in every language (so Japanese still says "1 file" for exactly 1);
//  2. otherwise the form of the count's category; a category two without a
//     two form takes the few form; anything else missing takes other.
QStringView choosePluralForm(QStringView language, quint64 count, const PluralForms &forms);

} // namespace quaylet
