// Names from outside the catalogue are shown inside isolates, and every cut
// of a text (in the middle, at the end) leaves its isolates balanced.
#include "app/screens/bidi_isolates.h"
#include "app/screens/elided_label.h"
#include "app/screens/middle_ellipsis.h"

#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// The first three marks open an isolate and the fourth closes one; the cases below build their
// inputs and expected outputs from these four.
const QString fsi = QStringLiteral("\u2068");
const QString lri = QStringLiteral("\u2066");
const QString rli = QStringLiteral("\u2067");
const QString pdi = QStringLiteral("\u2069");

// Every isolate closed after it opened, none left open.
bool balanced(const QString &text) {
    // Keeps a running depth: any opening mark (0x2066 to 0x2068) raises it and the closing mark
    // lowers it. A close that takes the depth below zero fails at once, so fsi + "a" + pdi + pdi
    // is rejected at its second close.
    int depth = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) ++depth;
        else if (c.unicode() == 0x2069 && --depth < 0) return false;
    }
    // Text that opens more isolates than it closes ends above zero and fails too. Text with no
    // marks, the empty string included, passes.
    return depth == 0;
}

// Every UTF-16 code unit is 10 wide; isolate marks draw nothing.
double fixedWidth(const QString &text) { return 10.0 * double(withoutIsolates(text).size()); }

TEST(Isolated, WrapsEachLineAndBalancesWhatTheTextOpensOrClosesItself) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Office"), fsi + "Office" + pdi},
        {QString(), QString()},
        {pdi + "let out", fsi + "let out" + pdi},                              // a stray close is dropped
        {rli + "left open", fsi + rli + "left open" + pdi + pdi},              // an open one is closed inside
        {"a" + lri + "b" + pdi + "c", fsi + "a" + lri + "b" + pdi + "c" + pdi}, // a balanced one stays
        {QStringLiteral("first\nsecond"), fsi + "first" + pdi + "\n" + fsi + "second" + pdi}, // per paragraph
    };
    // Each output is compared with its expected text and also run through balanced, so a wrong
    // result and an unbalanced result are reported separately.
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(isolated(text), expected) << text.toStdString();
        EXPECT_TRUE(balanced(isolated(text)));
    }
    // The outer left-to-right isolate wraps the whole sentence, and the name keeps its own isolate
    // inside it. That is why the text ends with two closing marks.
    EXPECT_EQ(isolatedLeftToRight(QStringLiteral("Sent to ") + isolated(QStringLiteral("Mac"))),
              lri + "Sent to " + fsi + "Mac" + pdi + pdi);
}

TEST(JoinCut, KeepsTheEllipsisInTheIsolateItCutAndLeavesNoneOpen) {
    // Each case gives the text before the cut, the text after it, and the joined result. An
    // isolate left open by the head keeps the ellipsis inside and is closed after the tail. A tail
    // whose isolate opened in the removed part gets a fresh opening mark, as in the fourth case.
    const std::tuple<QString, QString, QString> cases[] = {
        {fsi + "Kitch", "en.mp4" + pdi, fsi + "Kitch\u2026en.mp4" + pdi},        // inside one name
        {fsi + "Kitch", QString(), fsi + "Kitch\u2026" + pdi},                   // at the end
        {"Sent to " + fsi + "Kit", QStringLiteral(" \u00B7 12 MB"), "Sent to " + fsi + "Kit\u2026" + pdi + " \u00B7 12 MB"},
        {QStringLiteral("Sent"), "ch" + pdi + " \u00B7 12 MB", "Sent\u2026" + fsi + "ch" + pdi + " \u00B7 12 MB"},
        {QStringLiteral("plain"), QStringLiteral("text"), QStringLiteral("plain\u2026text")},
    };
    for (const auto &[head, tail, expected] : cases) {
        EXPECT_EQ(joinCut(head, tail), expected) << head.toStdString() << " | " << tail.toStdString();
    }
}

TEST(MiddleEllipsis, CutsANameInIsolatesAsTheNameItself) {
    for (const QString &name : {QStringLiteral("holiday-video.mp4"), QStringLiteral("archive.backup-2024")}) {
        for (int width = 10; width <= 200; width += 10) {
            // At every width from 10 to 200 in steps of 10, eliding the isolated name must give
            // the same text as isolating the elided name. fixedWidth gives the marks no width, so
            // they never change where the cut falls.
            EXPECT_EQ(middleEllipsis(isolated(name), width, fixedWidth), isolated(middleEllipsis(name, width, fixedWidth)))
                << name.toStdString() << " at " << width;
        }
    }
}

TEST(Cuts, LeaveTheIsolatesOfATextWithSeveralNamesBalancedAtEveryWidth) {
    // The text holds two isolated names inside one left-to-right isolate, so a cut can fall inside
    // either name, between them, or in the trailing size.
    const QString text = isolatedLeftToRight(QStringLiteral("Sent to ") + isolated(QStringLiteral("<b>Office</b> Mac")) +
                                             QStringLiteral(" \u00B7 ") + isolated(QStringLiteral("report final.pdf")) +
                                             QStringLiteral(" \u00B7 12.5 MB"));
    ElidedLabel label(text);
    // Widths 0, 7, 14 and so on up to 595 move the cut across the 10-wide code units one offset at
    // a time. Each width checks both the middle cut and the label's cut at the end.
    for (int width = 0; width <= 600; width += 7) {
        const QString middle = middleEllipsis(text, width, fixedWidth);
        EXPECT_TRUE(balanced(middle)) << "middle at " << width << ": " << middle.toStdString();
        label.resize(width, 20);
        EXPECT_TRUE(balanced(label.shownText())) << "end at " << width << ": " << label.shownText().toStdString();
    }
}

} // namespace
