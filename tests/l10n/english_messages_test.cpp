// Every English text against english_messages.tsv, the reference texts kept
// apart from the code, so a changed dash, ellipsis, quotation mark or line
// break in the catalogue shows up here.
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/toolkit_labels.h"
#include "tests/l10n/message_calls.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;
using testing::MessageArguments;
using testing::messageCalls;

// One row of english_messages.tsv. A plural key takes two rows, one with the form "one" and one
// with "other", and both rows carry the same key and parameters.
struct ReferenceRow {
    QString key;
    // Split from the comma list in the second cell. A lone "-" in that cell gives an empty list.
    QStringList parameters; // "name:kind"
    QString form;           // text, one, other or label
    QString text;           // with real line breaks
};

// Reads the whole file as UTF-8 and drops empty lines and lines starting with '#'. Each remaining
// line must split into exactly four tab-separated cells. The two-character escape \n in the text
// cell becomes a real line break. A missing file or a malformed row throws, and gtest reports that
// as a failed test.
std::vector<ReferenceRow> readReference() {
    QFile file(QStringLiteral(QUAYLET_SOURCE_DIR "/tests/l10n/english_messages.tsv"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("english_messages.tsv is missing");
    std::vector<ReferenceRow> rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#')) continue;
        const QStringList cells = line.split(u'\t');
        if (cells.size() != 4) throw std::runtime_error("bad reference row: " + line.toStdString());
        QString text = cells[3];
        text.replace(u"\\n"_s, u"\n"_s);
        rows.push_back({cells[0], cells[1] == u"-" ? QStringList() : cells[1].split(u','), cells[2], text});
    }
    return rows;
}

// Argument values unlike any fixed text, one per parameter name.
MessageArguments sampleArguments(quint64 count) {
    // Some values hold digits ("Pixel 8", "Holiday 2024", "3 files"). Every value differs from the
    // fixed wording, so a dropped or swapped argument changes the expected text.
    MessageArguments arguments;
    arguments.texts = {{u"device"_s, u"Ada’s Laptop"_s}, {u"error"_s, u"Disk full"_s},
                       {u"first"_s, u"Pixel 8"_s},        {u"second"_s, u"MacBook"_s},
                       {u"folder"_s, u"Holiday 2024"_s},  {u"name"_s, u"report.pdf"_s},
                       {u"item"_s, u"3 files"_s},         {u"size"_s, u"4.2 MB"_s}};
    arguments.numbers = {{u"count"_s, count}, {u"percent"_s, count}};
    return arguments;
}

// Fills the text placeholders first, then the numbers. QString::number adds no grouping. For
// example, "Send {count} files ({size})" with count 1000 and size "4.2 MB" gives "Send 1000 files
// (4.2 MB)". A placeholder with no matching argument stays in the text as written.
QString expectedText(const QString &reference, const MessageArguments &arguments) {
    QString text = reference;
    for (auto it = arguments.texts.cbegin(); it != arguments.texts.cend(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    for (auto it = arguments.numbers.cbegin(); it != arguments.numbers.cend(); ++it)
        text.replace(u'{' + it.key() + u'}', QString::number(it.value()));
    return text;
}

// A label row holds a role name in its text cell, not the text itself. This maps the role to the
// English word, and an unknown role throws.
QString englishLabel(const QString &role) {
    static const QMap<QString, QString> words = {{u"cancel"_s, u"Cancel"_s}, {u"delete"_s, u"Delete"_s},
                                                 {u"select-all"_s, u"Select all"_s}, {u"refresh"_s, u"Refresh"_s},
                                                 {u"close"_s, u"Close"_s}};
    if (!words.contains(role)) throw std::runtime_error("unknown label role " + role.toStdString());
    return words.value(role);
}

// Counts are taken only on the first row seen for a key, so a plural key adds one to
// withParameters and not two. A key adds to plural only when its "one" row comes before its
// "other" row.
TEST(EnglishMessages, ReferenceCoversExactlyTheCatalogue) {
    const auto rows = readReference();
    QSet<QString> referenceKeys, referenceWithParameters;
    int withParameters = 0, plural = 0;
    for (const ReferenceRow &row : rows) {
        if (!referenceKeys.contains(row.key)) {
            withParameters += row.parameters.isEmpty() ? 0 : 1;
            plural += row.form == u"one" ? 1 : 0;
        }
        referenceKeys.insert(row.key);
        if (!row.parameters.isEmpty()) referenceWithParameters.insert(row.key);
    }
    QSet<QString> catalogueKeys;
    for (const auto &[key, call] : messageCalls()) catalogueKeys.insert(key);

    EXPECT_EQ(referenceKeys.size(), 174);
    EXPECT_EQ(withParameters, 31);
    EXPECT_EQ(plural, 10);
    // The two set differences must both be empty. Together they mean the reference and the
    // catalogue list the same keys.
    EXPECT_EQ(referenceKeys - catalogueKeys, QSet<QString>());
    EXPECT_EQ(catalogueKeys - referenceKeys, QSet<QString>());
    // A key counts as having parameters if any of its rows names one.
    EXPECT_EQ(referenceWithParameters, testing::messagesWithParameters());
}

TEST(EnglishMessages, EveryTextMatchesItsReference) {
    const AppLocalizationsEn english;
    for (const ReferenceRow &row : readReference()) {
        SCOPED_TRACE((row.key + u' ' + row.form).toStdString());
        // at() throws for a reference key the catalogue does not list, which fails this test.
        const testing::MessageCall &call = messageCalls().at(row.key);
        if (row.form == u"label") {
            EXPECT_EQ(call(english, {}), englishLabel(row.text));
        } else if (row.form == u"one") {
            const MessageArguments arguments = sampleArguments(1);
            EXPECT_EQ(call(english, arguments), expectedText(row.text, arguments));
        } else if (row.form == u"other") {
            // 0 and 2 take the other form in English; large counts are not grouped.
            for (quint64 count : {0ULL, 2ULL, 7ULL, 21ULL, 1000ULL, 1000000ULL}) {
                const MessageArguments arguments = sampleArguments(count);
                EXPECT_EQ(call(english, arguments), expectedText(row.text, arguments)) << "count " << count;
            }
        } else {
            // The remaining form is "text", a single text for every count. It is checked across
            // counts so that percentages and non-plural counts are covered.
            for (quint64 count : {0ULL, 1ULL, 50ULL, 12345ULL}) {
                const MessageArguments arguments = sampleArguments(count);
                EXPECT_EQ(call(english, arguments), expectedText(row.text, arguments)) << "count " << count;
            }
        }
    }
}

// Placeholder names are read as runs of word characters inside braces. Each one must match the
// part before ':' in one of the row's parameters.
TEST(EnglishMessages, PlaceholdersOfTheReferenceAreExactlyTheParameters) {
    // A placeholder name that is not a parameter would be left in the text unfilled.
    const QRegularExpression placeholder(u"\\{(\\w+)\\}"_s);
    for (const ReferenceRow &row : readReference()) {
        if (row.form == u"label") continue;
        SCOPED_TRACE((row.key + u' ' + row.form).toStdString());
        QStringList names;
        for (const QString &parameter : row.parameters) names.append(parameter.section(u':', 0, 0));
        for (const auto &match : placeholder.globalMatch(row.text)) {
            EXPECT_TRUE(names.contains(match.captured(1))) << match.captured(1).toStdString();
        }
    }
}

// Spot checks of exact wording, of the paragraph breaks (two line breaks) inside long bodies, and
// of the standard buttons matching the toolkit's English labels.
TEST(EnglishMessages, TextsThatShareWordsOrLabels) {
    const AppLocalizationsEn english;
    EXPECT_EQ(english.myFilesTitle(), english.navSend());
    EXPECT_EQ(english.deleteReceivedTitle(1), u"Delete received file?"_s);
    EXPECT_EQ(english.sendFilesAction(1, u"12 KB"_s), u"Send 1 file (12 KB)"_s);
    EXPECT_EQ(english.progressPercent(0), u"0%"_s);
    EXPECT_EQ(english.receivedSelected(0), u"0 selected"_s);
    EXPECT_TRUE(english.resetBody().contains(u"Connect two devices.\n\nThe device list"_s));
    EXPECT_TRUE(english.connectRequestBody(u"X"_s).contains(u"device.\n\nIf you accept"_s));
    EXPECT_EQ(english.actionCancel(), toolkitLabels(u"en").cancel);
    EXPECT_EQ(english.actionClose(), toolkitLabels(u"en").close);
}

} // namespace
} // namespace quaylet
