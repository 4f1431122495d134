// Arguments are written into texts in one pass and exactly as given.
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/message_format.h"
#include "tests/l10n/message_calls.h"
#include "tests/support/test_support.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Texts a device or file name can hold that a careless formatter would expand,
// interpret or trim.
const QString hostileTexts[] = {
    u"%1"_s, u"%2 and %L1"_s, u"{count}"_s, u"{device}{folder}"_s, u"<b>bold</b> &amp; <a href=\"x\">"_s,
    u"line one\nline two\r\n"_s, u"  padded  "_s, u""_s, u"{"_s, u"}{"_s, u"\u202Eevil\u202C"_s,
};

// Each hostile text has to come out unchanged, in either argument slot. Passing "%1" or "{second}"
// as the other argument checks that a value already filled in is not scanned again for
// placeholders.
TEST(MessageFormat, TextArgumentsAppearVerbatim) {
    const AppLocalizationsEn english;
    for (const QString &text : hostileTexts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(english.peerPinned(text), text + u" is ready for a pinned connection."_s);
        EXPECT_EQ(english.pairDone(text, u"%1"_s), text + u" and %1 can now see each other."_s);
        EXPECT_EQ(english.pairDone(u"{second}"_s, text), u"{second} and "_s + text + u" can now see each other."_s);
        // The count 3 and the folder name are filled in the same pass. The curly quotes and the
        // dash belong to the English message, not to the argument.
        EXPECT_EQ(english.folderReady(3, text), u"Folder “"_s + text + u"” ready — 3 files."_s);
        EXPECT_EQ(english.transferComplete(text, text), u"Transfer complete — "_s + text + u" is on "_s + text + u'.');
        EXPECT_EQ(english.sendFilesAction(2, text), u"Send 2 files ("_s + text + u')');
    }
}

TEST(MessageFormat, EveryMessageWithATextParameterKeepsItVerbatim) {
    // Walks all messages: each text parameter set to a value holding other
    // placeholders must show up unchanged, and no placeholder may stay unfilled.
    const AppLocalizationsEn english;
    testing::MessageArguments arguments;
    for (const QString &name : {u"device"_s, u"error"_s, u"first"_s, u"second"_s, u"folder"_s, u"name"_s, u"item"_s, u"size"_s})
        arguments.texts.insert(name, u"«"_s + name + u" {count} %2»"_s);
    arguments.numbers = {{u"count"_s, 4}, {u"percent"_s, 4}};
    for (const auto &[key, call] : testing::messageCalls()) {
        const QString text = call(english, arguments);
        QString withoutArguments = text;
        // Stripping out every argument value leaves only the message's own wording. Any brace or
        // "%2" still present must then be a placeholder that was never filled.
        for (const QString &value : arguments.texts) withoutArguments.remove(value);
        EXPECT_FALSE(withoutArguments.contains(u'{')) << key.toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(withoutArguments.contains(u"%2"_s)) << key.toStdString();
    }
}

// The last case passes the largest quint64, 18446744073709551615, which has to print in full with
// no separators.
TEST(MessageFormat, NumbersArePlainAsciiDigitsWhateverTheDefaultLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(u"ar_EG"_s)); // would write Arabic-Indic digits and separators
    const AppLocalizationsEn english;
    EXPECT_EQ(english.filesDeleted(1234567), u"1234567 files deleted."_s);
    EXPECT_EQ(english.progressPercent(50), u"50%"_s);
    EXPECT_EQ(english.receivedSelected(1000), u"1000 selected"_s);
    EXPECT_EQ(english.expiredRemoved(18446744073709551615ULL), u"18446744073709551615 expired devices were removed."_s);
    // The default locale is process-wide, so it is put back to keep later tests unaffected. EXPECT
    // failures do not return early, so this line always runs.
    QLocale::setDefault(before);
}

// Only names present in the argument list are replaced. Unknown names, unmatched braces and empty
// braces stay as literal text. "{{a}}" gives "{A}" because only the inner "{a}" is a placeholder,
// and doubled braces are not an escape.
TEST(MessageFormat, PatternsFillKnownNamesOnly) {
    const struct {
        const char16_t *pattern;
        const char16_t *expected;
    } cases[] = {
        {u"{a} and {b}", u"A and B"},
        {u"{b}{a}{b}", u"BAB"},
        {u"{unknown} {a}", u"{unknown} A"},  // a mistyped name stays visible rather than vanish
        {u"{{a}}", u"{A}"},
        {u"{a", u"{a"},
        {u"a}", u"a}"},
        {u"}{a}{", u"}A{"},
        {u"", u""},
        {u"{}", u"{}"},
        {u"no placeholders", u"no placeholders"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatMessage(c.pattern, {{u"a", u"A"_s}, {u"b", u"B"_s}}), QStringView(c.expected).toString())
            << QStringView(c.pattern).toString().toStdString();
    }
    // A number argument fills every occurrence of its name, and zero is written as "0" rather than
    // dropped.
    EXPECT_EQ(formatMessage(u"{n} of {n}", {{u"n", quint64{0}}}), u"0 of 0"_s);
}

} // namespace
} // namespace quaylet
