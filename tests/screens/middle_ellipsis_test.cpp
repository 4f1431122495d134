#include "app/screens/middle_ellipsis.h"

#include "tests/support/test_support.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quaylet;

namespace {

// Every UTF-16 code unit is 10 units wide.
double fixedWidth(const QString &text) { return 10.0 * static_cast<double>(text.size()); }

TEST(MiddleEllipsis, ShortensInTheMiddleKeepingAShortExtension) {
    const std::tuple<const char *, double, const char *> cases[] = {
        // fits: unchanged
        {"a.mp4", 50, "a.mp4"},
        // the extension stays after the ellipsis
        {"holiday-video.mp4", 120, "holiday\u2026.mp4"},
        // a part from the last dot longer than 9 is no suffix: 60 % before, the rest after
        {"archive.backup-2024", 100, "archiv\u2026024"},
        // a slash or a backslash after the last dot: no suffix
        {"dir.v2/readme", 80, "dir.v\u2026me"},
        {"dir.v2\\readme", 80, "dir.v\u2026me"},
        // a dot at the start or the end is no suffix either
        {".bash_history_long", 80, ".bash\u2026ng"},
        {"trailing-dot.", 80, "trail\u2026t."},
        // too narrow for the ellipsis and the suffix: the ellipsis alone
        {"movie-file.mp4", 30, "\u2026"},
        {"movie-file.mp4", 5, "\u2026"},
    };
    for (const auto &[text, width, expected] : cases) {
        EXPECT_EQ(middleEllipsis(QString::fromUtf8(text), width, fixedWidth), QString::fromUtf8(expected))
            << text << " at " << width;
    }
}

TEST(MiddleEllipsis, UnusableWidthsAndEmptyTextShowTheTextUnchanged) {
    const QString text = QStringLiteral("a-very-long-name.jpg");
    for (double width : {0.0, -10.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(middleEllipsis(text, width, fixedWidth), text) << width;
    }
    EXPECT_EQ(middleEllipsis(QString(), 10, fixedWidth), QString());
}

TEST(MiddleEllipsis, NeverSplitsASurrogatePair) {
    // Emoji outside the Basic Multilingual Plane, with and without a suffix.
    const QString withSuffix = QString::fromUtf8("ab\U0001F600\U0001F600cd\U0001F680.txt");
    const QString withoutSuffix = QString::fromUtf8("\U0001F600x\U0001F600\U0001F600y\U0001F600z\U0001F600\U0001F600");
    for (const QString &text : {withSuffix, withoutSuffix}) {
        for (int width = 10; width <= 200; width += 10) {
            const QString shown = middleEllipsis(text, width, fixedWidth);
            EXPECT_TRUE(shown.isValidUtf16()) << text.toStdString() << " at " << width;
            EXPECT_LE(fixedWidth(shown), std::max(width, 10)) << width;
        }
    }
    EXPECT_EQ(middleEllipsis(withSuffix, 80, fixedWidth), QString::fromUtf8("ab\u2026.txt"));
}

TEST(MiddleEllipsis, MeasuresOnceAndThenAboutLogOfTheHeadCandidates) {
    int calls = 0;
    const TextMeasure counting = [&calls](const QString &t) { ++calls; return fixedWidth(t); };
    const QString text = QString(1000, QLatin1Char('x')) + QStringLiteral(".mov");
    const QString shown = middleEllipsis(text, 205, counting);
    EXPECT_EQ(shown, QString(15, QLatin1Char('x')) + QStringLiteral("\u2026.mov"));
    EXPECT_LE(calls, 1 + static_cast<int>(std::floor(std::log2(1000.0))) + 1);
}

TEST(MiddleEllipsisText, DrawsTheShortenedBoldLineAtItsWidth) {
    MiddleEllipsisText widget(QStringLiteral("A long holiday video from the beach.mp4"));
    widget.resize(200, widget.sizeHint().height());
    QFont bold = widget.font();
    bold.setWeight(QFont::Bold);
    const QFontMetricsF metrics(bold);
    const QString shown = widget.shownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026.mp4"))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), 200.0);
    widget.resize(widget.sizeHint().width() + 4, widget.height());
    EXPECT_EQ(widget.shownText(), widget.text());
}

} // namespace
