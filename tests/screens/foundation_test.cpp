/*
 * Covers the building blocks the screens share: dialogs opened as awaitable tasks and the ways
 * they are dismissed, the desktop file and folder pickers and where they start, the timed note
 * overlay, the page navigation stack, the screen scope that widgets find through their parents,
 * and the icon font. Platform tasks are driven to their result with testsupport::run.
 * platform::drainEvents lets deferred deletions and queued events happen before the test checks
 * what is left. A fake clock moves the overlay's timing forward without real waiting.
 */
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
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace std::chrono;

namespace {

// Every way of ending the dialog must finish the task, including deleting it outright. Escape,
// close and deletion all answer Rejected.
TEST(ShowDialog, CompletesWithTheResultWithoutANestedLoop) {
    QWidget window;
    window.show();
    const std::pair<const char *, int> cases[] = {{"accept", QDialog::Accepted}, {"escape", QDialog::Rejected},
                                                  {"close", QDialog::Rejected}, {"destroy", QDialog::Rejected}};
    for (const auto &[how, expected] : cases) {
        SCOPED_TRACE(how);
        auto *dialog = new QDialog(&window);
        QPointer<QDialog> guard(dialog);
        // showDialog returns while the dialog is still up, so the checks and the action below run
        // against a shown dialog.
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
        // The dialog deletes itself later, so events are drained before the guard is checked.
        platform::drainEvents();
        EXPECT_TRUE(guard.isNull()) << "the dialog deletes itself once finished";
    }
}

// Runs once for a dialog that a click outside dismisses and once for one that only Escape
// dismisses. In both passes, the click over the button underneath must not reach it while the
// dialog is up.
TEST(ShowDialog, AClickOutsideDismissesOnlyADismissibleDialogAndGoesNoFurther) {
    QWidget window;
    window.resize(600, 400);
    auto *button = new QPushButton(QStringLiteral("Under the dialog"), &window);
    button->setGeometry(10, 10, 200, 40);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto clickOutside = [&] {
        // Through the window system, where the toolkit's own modality applies.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        platform::drainEvents();
    };
    for (const auto dismissal : {platform::Dismissal::byEscapeOrClickOutside, platform::Dismissal::byEscape}) {
        const bool dismissible = dismissal == platform::Dismissal::byEscapeOrClickOutside;
        SCOPED_TRACE(dismissible);
        auto *dialog = new QDialog(&window);
        auto *inside = new QPushButton(QStringLiteral("Inside"), dialog);
        QPointer<QDialog> guard(dialog);
        auto task = platform::showDialog(dialog, dismissal);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // A click on a control inside the dialog must not count as a click outside.
        QTest::mouseClick(inside, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "a click inside is the dialog's own";
        clickOutside();
        EXPECT_EQ(pressed, 0) << "the window under the dialog takes no click";
        if (dismissible) {
            ASSERT_FALSE(guard && guard->isVisible()) << "dismissed";
            EXPECT_EQ(testsupport::run(std::move(task)), QDialog::Rejected) << "as by Escape";
        } else {
            EXPECT_TRUE(guard && guard->isVisible()) << "only its own buttons and Escape close it";
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_EQ(testsupport::run(std::move(task)), QDialog::Rejected);
        }
        // Lets the closed dialog go away so the window is no longer blocked. pressed is then reset
        // for the next pass.
        platform::drainEvents();
        clickOutside();
        EXPECT_EQ(pressed, 1) << "with the dialog gone, the window takes clicks again";
        pressed = 0;
    }
}

// The dialog becomes the active window when shown. Once it is dismissed, the parent becomes active
// again, so keyboard input returns to where it was.
TEST(ShowDialog, ADismissibleDialogTakesTheKeysAndGivesThemBackToItsWindow) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    auto *dialog = new QDialog(&window);
    auto task = platform::showDialog(dialog, platform::Dismissal::byEscapeOrClickOutside);
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, 2000)) << "as a modal one does";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(testsupport::run(std::move(task)), QDialog::Rejected);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000)) << "the keys go back to the window";
    platform::drainEvents();
}

// With two dismissible dialogs up, a click on the one behind counts as outside the front one and
// closes only that. A later click on the window itself then closes the remaining one.
TEST(ShowDialog, OfTwoDismissibleDialogsAClickOutsideClosesTheOneInFront) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto *below = new QDialog(&window);
    auto *front = new QDialog(&window);
    QPointer<QDialog> belowGuard(below);
    auto belowTask = platform::showDialog(below, platform::Dismissal::byEscapeOrClickOutside);
    auto frontTask = platform::showDialog(front, platform::Dismissal::byEscapeOrClickOutside);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front));
    QPointer<QDialog> frontGuard(front);
    // This click lands inside the lower dialog, which is outside the front one.
    QTest::mouseClick(below, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(frontGuard && frontGuard->isVisible());
    EXPECT_EQ(testsupport::run(std::move(frontTask)), QDialog::Rejected);
    platform::drainEvents();
    ASSERT_TRUE(belowGuard && belowGuard->isVisible()) << "the one behind stays";
    EXPECT_TRUE(QTest::qWaitForWindowActive(below, 2000)) << "and takes the keys back";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(belowGuard && belowGuard->isVisible());
    EXPECT_EQ(testsupport::run(std::move(belowTask)), QDialog::Rejected);
    platform::drainEvents();
}

// The picker parents its directory dialog to the top-level window even when it is built on an
// inner widget. Asking again while the dialog is open answers none at once instead of opening a
// second dialog.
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
            // Calls the dialog's accept slot directly rather than clicking its button.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // Escape answers no value, and acceptance answers the folder. The folder is compared by
        // canonical path, since the returned path and the temporary one may be spelled differently
        // for the same place.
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

// One remembered start folder is shared by chooseFolder, chooseFiles and the picker. Picking a
// folder sets it, picking a file sets it to that file's folder, and a dialog closed with Escape
// leaves it alone. Traced: the first step picks a folder that is then deleted, so the second
// starts in home and picks a.txt. The third starts in that file's folder and escapes, the fourth
// still starts there and picks folder, and the fifth starts in folder.
TEST(FileDialogs, OpenInTheLastFolderPickedElseTheHomeFolder) {
    QWidget window;
    window.show();
    auto gone = std::make_unique<testsupport::TempDir>();
    testsupport::TempDir files;
    testsupport::TempDir folder;
    testsupport::writeFile(files.file(QStringLiteral("a.txt")), "a");
    platform::DesktopFolderPicker picker(&window);
    const QString home = QDir::homePath();
    const auto same = [](const QString &a, const QString &b) { return QDir(a).canonicalPath() == QDir(b).canonicalPath(); };
    enum class Kind { files, folder, picker };
    const struct Step {
        const char *what;
        Kind kind;
        QString startsIn; // empty: not checked
        QString picks;    // a file or folder to pick; empty: Escape
    } steps[] = {
        {"a folder that will go", Kind::folder, {}, gone->path()},
        {"that folder has gone: home", Kind::files, home, files.file(QStringLiteral("a.txt"))},
        {"where the file was picked", Kind::folder, files.path(), {}},
        {"a closed dialog changes nothing", Kind::picker, files.path(), folder.path()},
        {"the folder picked", Kind::files, folder.path(), {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        QCoro::Task<std::optional<QStringList>> picking =
            step.kind == Kind::files ? platform::chooseFiles(&window) : [](QCoro::Task<std::optional<QString>> one) -> QCoro::Task<std::optional<QStringList>> {
                const std::optional<QString> chosen = co_await one;
                if (!chosen) co_return std::nullopt;
                co_return QStringList{*chosen};
            }(step.kind == Kind::folder ? platform::chooseFolder(&window, QStringLiteral("Choose")) : picker.chooseFolder());
        QFileDialog *dialog = nullptr;
        // The dialog may appear only after the call returns, so the test waits until one is found
        // and visible.
        ASSERT_TRUE(testsupport::waitFor([&] {
            dialog = window.findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        }));
        if (!step.startsIn.isEmpty()) {
            EXPECT_TRUE(same(dialog->directory().absolutePath(), step.startsIn)) << dialog->directory().absolutePath().toStdString();
        }
        if (step.picks.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            const QFileInfo picked(step.picks);
            dialog->setDirectory(picked.isDir() ? picked.absoluteFilePath() : picked.absolutePath());
            dialog->selectFile(picked.isDir() ? picked.absoluteFilePath() : picked.fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        }
        const std::optional<QStringList> chosen = testsupport::run(std::move(picking));
        EXPECT_EQ(chosen.has_value(), !step.picks.isEmpty());
        platform::drainEvents();
        // Deleting the folder only after it was picked is what sends the next dialog back to home.
        if (gone && step.picks == gone->path()) gone.reset(); // the folder goes after it was picked
    }
}

// Each note stays for the 4000 ms given to the overlay, and queued notes follow in order. At 3999
// ms the first is still up; at 4000 ms the second replaces it. The label shows notes as plain
// text, so markup is printed as written. Once the queue is empty the overlay hides until the next
// post.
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
    // The overlay sits in the lower half of the host and does not pass its bottom edge.
    EXPECT_GT(notes.geometry().top(), host.height() / 2);
    EXPECT_LE(notes.geometry().bottom(), host.height());
}

// push returns a task that completes with the value later given to pop for that page. The home
// page can't be popped. A page deleted from outside completes its task with an invalid value and
// leaves the stack.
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

// ScreenScope::of walks a widget's parents, so a dialog parented to an inner label finds the home
// widget's scope. A widget under no scope makes of throw StateError, while maybeOf answers null.
TEST(ScreenScope, IsFoundFromScreensAndDialogsAndGivesTheEnvironment) {
    platform::FakeClock clock;
    auto *home = new QWidget;
    auto *inner = new QLabel(home);
    ScreenScope scope(home, clock, {QStringLiteral("nl"), QStringLiteral("de_AT")});
    auto *dialog = new QDialog(inner);
    EXPECT_EQ(AppLocalizations::of(dialog).localeName(), "de");
    // Localizations are reached through the same parent chain and are the very object the scope
    // holds.
    EXPECT_EQ(&AppLocalizations::of(inner), &scope.localization().localizations());
    EXPECT_EQ(&ScreenScope::of(inner), &scope);
    EXPECT_EQ(&ScreenScope::of(dialog), &scope);
    EXPECT_EQ(NavigationStack::of(dialog), &scope.navigation());
    QWidget outside;
    EXPECT_THROW(ScreenScope::of(&outside), platform::StateError);
    EXPECT_EQ(ScreenScope::maybeOf(&outside), nullptr);

    EXPECT_FALSE(scope.reduceMotion());
    // The environment is supplied as callbacks. An empty optional from reduceMotion means the
    // platform gave no answer, which counts as false.
    scope.setEnvironment({.reduceMotion = [] { return std::optional<bool>(); }});
    EXPECT_FALSE(scope.reduceMotion()) << "no answer from the platform allows animations";
    scope.setEnvironment({.reduceMotion = [] { return std::optional<bool>(true); }, .windowSize = [] { return QSize(390, 844); }});
    EXPECT_TRUE(scope.reduceMotion());
    EXPECT_EQ(scope.windowSize(), QSize(390, 844));
}

// The font file must load, and every glyph listed must exist in it. The failure message gives the
// missing code point in hex.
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
