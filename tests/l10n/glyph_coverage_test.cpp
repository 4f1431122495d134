// Every registered language must render with the fonts the app ships with: all
// its messages, laid out as one long text offscreen, may not fall back to the
// "missing glyph" box (glyph index 0) anywhere.
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_registry.h"
#include "tests/l10n/message_calls.h"
#include "tests/support/test_support.h"

#include <QFont>
#include <QGlyphRun>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;
using testing::MessageArguments;
using testing::messageCalls;

// Every message once, with the counts that reach each plural form and short
// Latin arguments, joined by spaces (line breaks would lay out as their own
// glyphs).
QString allMessages(const AppLocalizations &catalogue) {
    QStringList texts;
    for (quint64 count : {0ULL, 1ULL, 2ULL, 3ULL, 11ULL, 21ULL, 100ULL, 1000000ULL}) {
        MessageArguments arguments;
        for (const QString &name : {u"device"_s, u"error"_s, u"first"_s, u"second"_s, u"folder"_s, u"name"_s,
                                    u"item"_s, u"size"_s}) {
            arguments.texts.insert(name, u"x"_s);
        }
        arguments.numbers = {{u"count"_s, count}, {u"percent"_s, count}};
        for (const auto &[key, call] : messageCalls()) texts.append(call(catalogue, arguments));
    }
    QString joined = texts.join(u' ');
    joined.replace(u'\n', u' ');
    return joined;
}

bool layoutHasMissingGlyph(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0u)) return true;
    }
    return false;
}

// The characters of `text` that the resolved fonts (the given font and its
// fallbacks) draw as the missing-glyph box. The whole text is laid out at
// once, so shaping and fallback see each script in context; the characters to
// blame are then found one by one.
QString charactersWithoutGlyph(const QString &text, const QFont &font) {
    if (!layoutHasMissingGlyph(text, font)) return {};
    QString missing;
    QSet<QChar> seen;
    for (QChar c : text) {
        if (c.isSpace() || c.isSurrogate() || seen.contains(c)) continue;
        seen.insert(c);
        if (layoutHasMissingGlyph(QString(c), font)) missing += c;
    }
    return missing.isEmpty() ? u"(a character sequence)"_s : missing;
}

TEST(GlyphCoverage, TheCheckSeesAMissingGlyph) {
    // A private-use character no installed font draws, next to ones every font draws.
    const QString text = u"Quaylet "_s + QChar(0xE7A1) + u" ok"_s;
    EXPECT_FALSE(charactersWithoutGlyph(text, QFont()).isEmpty());
    EXPECT_TRUE(charactersWithoutGlyph(u"Quaylet ok"_s, QFont()).isEmpty());
}

class LanguageGlyphs : public ::testing::TestWithParam<QString> {};

TEST_P(LanguageGlyphs, EveryMessageRendersWithTheInstalledFonts) {
    const std::unique_ptr<AppLocalizations> catalogue = registeredAppLocalizations(GetParam())(GetParam());
    const QString text = allMessages(*catalogue);
    ASSERT_GT(text.size(), 2000);
    const QString missing = charactersWithoutGlyph(text, QFont());
    EXPECT_TRUE(missing.isEmpty()) << "no glyph for: " << missing.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageGlyphs, ::testing::ValuesIn(registeredAppLocalizationCodes()),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
} // namespace quaylet
