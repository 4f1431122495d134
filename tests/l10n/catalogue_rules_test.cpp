// Rules every language's catalogue keeps, checked for each language that has
// registered a class of its own (so a new language is checked at once): the
// app's name, arguments and counts, the percent sign, the size in the send
// label, texts that must coincide, and the toolkit's standard labels.
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"
#include "tests/l10n/message_calls.h"
#include "tests/support/test_support.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;
using testing::MessageArguments;
using testing::messageCalls;
using testing::messagesWithParameters;

// Text arguments without digits, so a count found in a text is the count.
MessageArguments argumentsWithCount(quint64 count) {
    MessageArguments arguments;
    for (const QString &name : {u"device"_s, u"error"_s, u"first"_s, u"second"_s, u"folder"_s, u"name"_s, u"item"_s,
                                u"size"_s}) {
        arguments.texts.insert(name, u"‹"_s + name + u" {count} %L›"_s);
    }
    arguments.numbers = {{u"count"_s, count}, {u"percent"_s, count}};
    return arguments;
}

bool showsNumber(const QString &text, quint64 number) {
    const QRegularExpression standalone(u"(?<![0-9])"_s + QString::number(number) + u"(?![0-9])"_s);
    return standalone.match(text).hasMatch();
}

bool hasNativeDigits(const QString &text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isDigit() && !(u >= u'0' && u <= u'9')) return true;
    }
    return false;
}

// Keys whose text holds a count: the plural messages and two plain ones.
const QStringList countMessages = {u"deleteReceivedTitle"_s, u"expiredRemoved"_s, u"filesDeleted"_s,
                                   u"folderReady"_s, u"moveSummaryGallery"_s, u"moveSummaryKept"_s,
                                   u"moveSummaryMoved"_s, u"sharedReady"_s, u"sendFilesAction"_s,
                                   u"sendFilesActionNoSize"_s, u"receivedSelected"_s, u"progressPercent"_s};

class CatalogueRules : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override { catalogue_ = registeredAppLocalizations(GetParam())(GetParam()); }
    const AppLocalizations &catalogue() const { return *catalogue_; }
    bool in(std::initializer_list<const char *> codes) const {
        for (const char *code : codes)
            if (GetParam() == QLatin1String(code)) return true;
        return false;
    }

private:
    std::unique_ptr<AppLocalizations> catalogue_;
};

TEST_P(CatalogueRules, ArgumentsAndCountsAppearAsGiven) {
    EXPECT_EQ(catalogue().localeName(), GetParam());
    // Counts that only a category holding several counts reaches: each must show its digits.
    // In French, Portuguese and Hindi 0 shares category one with 1.
    std::vector<quint64> counts = {3, 5, 11, 12, 21, 22, 100, 101, 111, 1000, 1000000, 2000000};
    if (in({"fr", "pt", "hi"})) counts.push_back(0);
    for (quint64 count : counts) {
        const MessageArguments arguments = argumentsWithCount(count);
        for (const auto &[key, call] : messageCalls()) {
            const QString text = call(catalogue(), arguments);
            SCOPED_TRACE((key + u" with "_s + QString::number(count) + u": "_s + text).toStdString());
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(text, text.trimmed()); // no stray spaces or line breaks around a text
            QString fixedParts = text;
            for (const QString &value : arguments.texts) fixedParts.remove(value);
            EXPECT_FALSE(fixedParts.contains(u'{')) << "a placeholder left unfilled";
            EXPECT_FALSE(hasNativeDigits(text));
            if (countMessages.contains(key)) {
                EXPECT_TRUE(showsNumber(text, count));
            }
        }
    }
}

TEST_P(CatalogueRules, TextArgumentsAppearInEveryForm) {
    for (quint64 count : {0ULL, 1ULL, 2ULL, 3ULL, 11ULL, 100ULL}) {
        const MessageArguments arguments = argumentsWithCount(count);
        for (const auto &[key, call] : messageCalls()) {
            const QString text = call(catalogue(), arguments);
            const QString english = call(AppLocalizationsEn(), arguments);
            for (const QString &value : arguments.texts) {
                if (english.contains(value)) {
                    EXPECT_TRUE(text.contains(value)) << key.toStdString() << " " << count;
                }
            }
        }
    }
}

TEST_P(CatalogueRules, TheAppIsNamedQuayletWhereverEnglishNamesIt) {
    const AppLocalizationsEn english;
    const MessageArguments arguments = argumentsWithCount(3);
    int named = 0;
    for (const auto &[key, call] : messageCalls()) {
        if (!call(english, arguments).contains(u"Quaylet"_s)) continue;
        ++named;
        EXPECT_TRUE(call(catalogue(), arguments).contains(u"Quaylet"_s)) << key.toStdString();
    }
    EXPECT_EQ(named, 25);
}

TEST_P(CatalogueRules, PercentSignAndSizeParentheses) {
    const QString percent = in({"ar"}) ? u"50٪"_s : in({"tr"}) ? u"%50"_s : u"50%"_s;
    EXPECT_EQ(catalogue().progressPercent(50), percent);

    for (quint64 count : {1ULL, 2ULL, 7ULL}) {
        const QString text = catalogue().sendFilesAction(count, u"4,2 MB"_s);
        SCOPED_TRACE(text.toStdString());
        const QString noSize = catalogue().sendFilesActionNoSize(count);
        if (in({"ja", "zh"})) {
            EXPECT_TRUE(text.endsWith(u"（4,2 MB）"_s));
            EXPECT_FALSE(text.chopped(QStringView(u"（4,2 MB）").size()).endsWith(u' '));
        } else if (in({"ko"})) {
            EXPECT_TRUE(text.endsWith(u"(4,2 MB)"_s));
            EXPECT_FALSE(text.endsWith(u" (4,2 MB)"_s));
        } else {
            EXPECT_TRUE(text.endsWith(u" (4,2 MB)"_s));
        }
        // The part before the size is the send label without size.
        EXPECT_TRUE(text.startsWith(noSize)) << noSize.toStdString();
    }
}

TEST_P(CatalogueRules, TextsThatCoincide) {
    const AppLocalizations &l = catalogue();
    EXPECT_EQ(l.myFilesTitle(), l.navSend());
    if (in({"hi", "id", "ja", "ko", "vi", "zh"})) {
        EXPECT_EQ(l.devicesTitle(), l.sendDeviceLabel());
    }
    if (in({"hi", "id", "it", "ja", "ko", "ru", "vi", "zh"})) {
        EXPECT_EQ(l.filterVideos(), l.mediaLabelVideo());
        EXPECT_EQ(l.permissionPhotos(), l.mediaLabelPhoto());
    }
    if (in({"es"})) {
        EXPECT_EQ(l.actionOk(), l.actionAccept());
    }
}

TEST_P(CatalogueRules, StandardLabelsComeFromTheToolkitLabels) {
    const AppLocalizations &l = catalogue();
    const ToolkitLabels &labels = toolkitLabels(GetParam());
    if (!in({"ar"})) {
        EXPECT_EQ(l.actionCancel(), labels.cancel);
    }
    if (!in({"hi", "vi"})) {
        EXPECT_EQ(l.actionDelete(), labels.deleteLabel);
    }
    if (!in({"ar", "ja", "ko"})) {
        EXPECT_EQ(l.actionSelectAll(), labels.selectAll);
    }
    if (!in({"ar", "hi", "id", "ru"})) {
        EXPECT_EQ(l.tooltipRefresh(), labels.refresh);
    }
    if (in({"ar", "id"})) {
        EXPECT_EQ(l.actionDeny(), labels.dismiss);
    }
    EXPECT_EQ(l.actionClose(), in({"ar", "en", "fr", "hi", "it", "pt", "vi"}) ? labels.close : labels.dismiss);
}

TEST_P(CatalogueRules, FixedTextsAreConstantsBuiltIntoTheProgram) {
    // A fixed text must cost nothing to fetch: a QString over static data, not
    // one built (and allocated) on each call.
    EXPECT_EQ(messagesWithParameters().size(), 31);
    for (const auto &[key, call] : messageCalls()) {
        if (messagesWithParameters().contains(key)) continue;
        QString text = call(catalogue(), {});
        EXPECT_EQ(text.data_ptr().d_ptr(), nullptr) << key.toStdString() << " is built at run time";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, CatalogueRules, ::testing::ValuesIn(registeredAppLocalizationCodes()),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
} // namespace quaylet
