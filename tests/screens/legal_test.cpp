/*
 * Tests the legal page and the helpers beside it, each against a FakeUrlOpener that records the
 * URLs it is asked to open and the commands it runs, and answers with its `accepts` and `exitCode`
 * settings. Opening a folder asks the opener first and falls back to a command, giving whether the
 * folder was shown. The website helper passes the opener's answer straight on. The page opens over
 * the home screen through openLegalPage, whose result is awaited only after the page is closed,
 * and leaves its version label out when no version is known.
 */
#include "app/build_settings.h"
#include "app/screens/legal.h"
#include "app/screens/navigation_stack.h"
#include "scoped_widget.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quaylet;
using screentest::Scoped;
using testsupport::FakeUrlOpener;

namespace {

TEST(OpenFolderInFileManager, TriesTheOpenerThenTheCommandAndNeverFails) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Bob's files"));
    QDir().mkpath(folder);
    // One row per situation: what the fake answers (`accepts`, `exitCode`) and what must follow:
    // `shown` is the result, `askedOpener` whether the opener got the folder's URL, `ranCommand`
    // whether the command ran with the path.
    struct Case {
        const char *name;
        QString path;
        bool accepts;
        std::optional<int> exitCode; // none: the command cannot start
        bool shown;
        bool askedOpener;
        bool ranCommand;
    };
    // Only an existing absolute folder gets as far as the opener: the last four rows expect
    // neither the opener nor the command to be tried. In "the command fails" the opener refuses,
    // the command exits with 1, and the result is false.
    const Case cases[] = {
        {"the opener shows it", folder, true, 0, true, true, false},
        {"the opener refuses, the command succeeds", folder, false, 0, true, true, true},
        {"the command fails", folder, false, 1, false, true, true},
        {"the command cannot start", folder, false, std::nullopt, false, true, true},
        {"a missing folder", dir.file(QStringLiteral("gone")), true, 0, false, false, false},
        {"a file, not a folder", QString(), true, 0, false, false, false},
        {"an empty path", QString(), true, 0, false, false, false},
        {"a relative path", QStringLiteral("Documents"), true, 0, false, false, false},
    };
    testsupport::writeFile(dir.file(QStringLiteral("note.txt")), "x");
    // Each row is copied so that the file row can take the path of note.txt, written just above,
    // in place of the empty path the table holds for it.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a file, not a folder") c.path = dir.file(QStringLiteral("note.txt"));
        FakeUrlOpener opener;
        opener.accepts = c.accepts;
        opener.exitCode = c.exitCode;
        EXPECT_EQ(testsupport::run(openFolderInFileManager(&opener, c.path)), c.shown);
        EXPECT_EQ(opener.opened, c.askedOpener ? QList<QUrl>{QUrl::fromLocalFile(c.path)} : QList<QUrl>{});
        EXPECT_EQ(opener.commands, c.ranCommand ? QStringList{c.path} : QStringList{}) << "the path is its only argument";
    }
    // With no opener the result is false, even for a folder that exists.
    EXPECT_FALSE(testsupport::run(openFolderInFileManager(nullptr, folder)));
}

TEST(OpenAppWebsite, AsksTheOpenerForTheWebsiteAndPassesItsAnswerOn) {
    for (bool accepts : {true, false}) {
        FakeUrlOpener opener;
        opener.accepts = accepts;
        // Unlike the folder helper, the answer comes back directly, with no task to run.
        EXPECT_EQ(openAppWebsite(&opener), accepts);
        EXPECT_EQ(opener.opened, QList<QUrl>{appWebsite()});
    }
    EXPECT_FALSE(openAppWebsite(nullptr));
    EXPECT_EQ(appWebsite(), QUrl(QStringLiteral("https://quaylet.example"))) << "the reserved placeholder by default";
}

TEST(LegalPage, VersionLineNamesTheProductVersionAndBuild) {
    EXPECT_EQ(legalVersionLine(QStringLiteral("1.4.0"), QStringLiteral("27")), QStringLiteral("Quaylet 1.4.0 (build 27)"));
    // No version gives no line, and so the page leaves its label out, as the last test checks.
    EXPECT_EQ(legalVersionLine(QString(), QStringLiteral("27")), std::nullopt);
    EXPECT_EQ(appVersion(), QStringLiteral("1.0.0")) << "CMake's project version";
}

QLabel *versionLabel(QWidget *page) { return page->findChild<QLabel *>(QStringLiteral("legalVersion")); }

TEST(LegalPage, OpensOverTheHomeScreenAndClosesByBackEscapeOrAltLeft) {
    const std::pair<const char *, std::function<void(LegalPage *)>> ways[] = {
        {"back button", [](LegalPage *page) { QTest::mouseClick(page->backButton(), Qt::LeftButton); }},
        {"Escape", [](LegalPage *page) { QTest::keyClick(page->focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left", [](LegalPage *page) { QTest::keyClick(page->focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
    };
    for (const auto &[name, close] : ways) {
        SCOPED_TRACE(name);
        Scoped s;
        s.show({1280, 820});
        FakeUrlOpener opener;
        auto opened = openLegalPage(s.home, &opener);
        platform::drainEvents();
        auto *page = qobject_cast<LegalPage *>(s.scope.navigation().top());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        ASSERT_NE(versionLabel(page), nullptr);
        // The label reads the same line the helper builds from the app's version and build; the
        // dereference relies on appVersion() being set, as checked above.
        EXPECT_EQ(versionLabel(page)->text(), *legalVersionLine(appVersion(), appBuildNumber()));
        ASSERT_NE(page->focusWidget(), nullptr) << "keys reach the page without a click";

        // After a click elsewhere on the page the keys still close it.
        QTest::mouseClick(page->websiteButton(), Qt::LeftButton);
        EXPECT_EQ(opener.opened, QList<QUrl>{appWebsite()});
        // Focus now sits on a child, so the close keys below are sent from the website button
        // rather than from the page's first focus.
        EXPECT_EQ(page->focusWidget(), page->websiteButton());

        close(page);
        // Asserted before awaiting, so that `opened`, which completes only once the page is
        // closed, is never waited on while the page is still open.
        ASSERT_EQ(s.scope.navigation().top(), s.home);
        testsupport::run(std::move(opened)); // completes once closed
        EXPECT_EQ(s.scope.navigation().top(), s.home);
    }
}

TEST(LegalPage, LeavesTheVersionLineOutWhileTheVersionIsUnknown) {
    LegalPage page(nullptr, std::nullopt);
    EXPECT_EQ(versionLabel(&page), nullptr);
    const QStringList texts = [&page] {
        QStringList all;
        for (QLabel *label : page.findChildren<QLabel *>()) all << label->text();
        return all;
    }();
    for (const char *heading : {"Privacy and disclaimer", "Privacy", "What the app accesses, and why",
                                "What is stored on your device", "Sharing", "Disclaimer", "Contact"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(heading))) << heading;
    }
    // The address must appear in exactly one label, not merely somewhere.
    EXPECT_TRUE(texts.filter(appContactEmail()).size() == 1) << "the contact address stands in the statement";
}

} // namespace
