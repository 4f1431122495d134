#include "app/l10n/localization_scope.h"
#include "app/screens/icons.h"
#include "app/screens/navigation_stack.h"
#include "app/screens/note_overlay.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QRawFont>
#include <QTest>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace std::chrono;

namespace {

TEST(ShowDialog, CompletesWithTheResultWithoutANestedLoop) {
    QWidget window;
    window.show();
    const std::pair<const char *, int> cases[] = {{"accept", QDialog::Accepted}, {"escape", QDialog::Rejected},
                                                  {"close", QDialog::Rejected}, {"destroy", QDialog::Rejected}};
    for (const auto &[how, expected] : cases) {
        SCOPED_TRACE(how);
        auto *dialog = new QDialog(&window);
        QPointer<QDialog> guard(dialog);
        auto task = platform::showDialog(dialog);
        // open() returned: we are still here, with the dialog up and window-modal.
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        const std::string action = how;
        if (action == "accept") dialog->accept();
        if (action == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
        if (action == "close") dialog->close();
        if (action == "destroy") delete dialog;
        EXPECT_EQ(testsupport::run(std::move(task)), expected);
        platform::drainEvents();
        EXPECT_TRUE(guard.isNull()) << "the dialog deletes itself once finished";
    }
}

TEST(DesktopFolderPicker, AnswersTheChosenFolderOrNoneWhenClosed) {
    testsupport::TempDir folder;
    QWidget window;
    auto *inner = new QWidget(&window);
    window.show();
    platform::DesktopFolderPicker picker(inner, QStringLiteral("Choose"));
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        auto task = picker.chooseFolder();
        auto *dialog = window.findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &window) << "over the window, whatever widget asked";
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Choose");
        EXPECT_FALSE(testsupport::run(picker.chooseFolder()).has_value()) << "asked again while open";
        EXPECT_EQ(window.findChildren<QFileDialog *>().size(), 1) << "no second dialog";
        if (choose) {
            dialog->setDirectory(folder.path());
            dialog->selectFile(folder.path());
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        const std::optional<QString> chosen = testsupport::run(std::move(task));
        if (choose) {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(folder.path()).canonicalPath());
        } else {
            EXPECT_FALSE(chosen.has_value());
        }
        platform::drainEvents();
    }
}

TEST(NoteOverlay, ShowsQueuedNotesOneAfterAnotherInOrder) {
    platform::FakeClock clock;
    QWidget host;
    host.resize(800, 600);
    NoteOverlay notes(&host, clock, milliseconds(4000));
    host.show();
    notes.post(QStringLiteral("first"));
    notes.post(QStringLiteral("<b>second</b>"));
    notes.post(QStringLiteral("third"));
    EXPECT_EQ(notes.current(), "first");
    EXPECT_EQ(notes.queued(), (QStringList{"<b>second</b>", "third"}));
    EXPECT_TRUE(notes.isVisible());
    clock.advance(milliseconds(3999));
    EXPECT_EQ(notes.current(), "first");
    clock.advance(milliseconds(1));
    EXPECT_EQ(notes.current(), "<b>second</b>");
    auto *label = notes.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>second</b>");
    clock.advance(milliseconds(4000));
    EXPECT_EQ(notes.current(), "third");
    clock.advance(milliseconds(4000));
    EXPECT_EQ(notes.current(), "");
    EXPECT_FALSE(notes.isVisible());
    // Sits at the bottom, inside the host.
    notes.post(QStringLiteral("again"));
    EXPECT_GT(notes.geometry().top(), host.height() / 2);
    EXPECT_LE(notes.geometry().bottom(), host.height());
}

TEST(NavigationStack, PushCompletesWithThePoppedResultAndDeletesThePage) {
    auto *home = new QWidget;
    NavigationStack stack(home);
    EXPECT_FALSE(stack.pop(42)) << "the home page never pops";
    auto *page = new QWidget;
    QPointer<QWidget> guard(page);
    auto pushed = stack.push(page);
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_EQ(stack.top(), page);
    auto *second = new QWidget;
    auto pushedSecond = stack.push(second);
    EXPECT_EQ(stack.top(), second);
    EXPECT_TRUE(stack.pop(QStringLiteral("picked")));
    EXPECT_EQ(testsupport::run(std::move(pushedSecond)).toString(), "picked");
    EXPECT_EQ(stack.top(), page);
    delete page; // a page that goes away on its own counts as popped without a value
    EXPECT_FALSE(testsupport::run(std::move(pushed)).isValid());
    EXPECT_EQ(stack.top(), home);
    EXPECT_EQ(stack.depth(), 1);
}

TEST(ScreenScope, IsFoundFromScreensAndDialogsAndGivesTheEnvironment) {
    platform::FakeClock clock;
    auto *home = new QWidget;
    auto *inner = new QLabel(home);
    ScreenScope scope(home, clock, {QStringLiteral("nl"), QStringLiteral("de_AT")});
    auto *dialog = new QDialog(inner);
    EXPECT_EQ(AppLocalizations::of(dialog).localeName(), "de");
    EXPECT_EQ(&AppLocalizations::of(inner), &scope.localization().localizations());
    EXPECT_EQ(&ScreenScope::of(inner), &scope);
    EXPECT_EQ(&ScreenScope::of(dialog), &scope);
    EXPECT_EQ(NavigationStack::of(dialog), &scope.navigation());
    QWidget outside;
    EXPECT_THROW(ScreenScope::of(&outside), platform::StateError);
    EXPECT_EQ(ScreenScope::maybeOf(&outside), nullptr);

    EXPECT_FALSE(scope.reduceMotion());
    scope.setEnvironment({.reduceMotion = [] { return std::optional<bool>(); }});
    EXPECT_FALSE(scope.reduceMotion()) << "no answer from the platform allows animations";
    scope.setEnvironment({.reduceMotion = [] { return std::optional<bool>(true); }, .windowSize = [] { return QSize(390, 844); }});
    EXPECT_TRUE(scope.reduceMotion());
    EXPECT_EQ(scope.windowSize(), QSize(390, 844));
}

TEST(IconFont, LoadsAndHoldsEveryGlyphTheScreensUse) {
    ASSERT_TRUE(icons::loadIconFont()) << icons::iconFontPath().toStdString();
    const QRawFont raw = QRawFont::fromFont(icons::iconFont(24));
    ASSERT_TRUE(raw.isValid());
    using icons::Icon;
    for (Icon icon : {Icon::apps, Icon::image, Icon::movie, Icon::description, Icon::audiotrack,
                      Icon::insertDriveFile, Icon::photo, Icon::videocam, Icon::photoAlbum, Icon::folder,
                      Icon::moveToInbox, Icon::devices, Icon::swapVert, Icon::errorOutline, Icon::close,
                      Icon::check}) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(static_cast<char16_t>(icon))))
            << std::hex << static_cast<int>(icon);
    }
}

} // namespace
