// The desktop's file and folder dialogs as the send flow opens them.
#include "app/home/home_services_io.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// The file dialog now open over `window`, once it shows.
QFileDialog *openDialog(QWidget &window) {
    // Polls until a file dialog child of `window` exists and is visible. On timeout the
    // expectation fails and the result may be null or hidden, so callers assert it before use.
    QFileDialog *dialog = nullptr;
    EXPECT_TRUE(testsupport::waitFor([&] {
        dialog = window.findChild<QFileDialog *>();
        return dialog && dialog->isVisible();
    }));
    return dialog;
}

// The dialog shows before the task is awaited, so the test answers it first and only then runs the
// task to read the result.
TEST(WidgetSendDialogs, SeveralFilesComeWithNameAndSizeButNeverTheirContent) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file(QStringLiteral("a.txt")), "12345");
    testsupport::writeFile(dir.file(QStringLiteral("b.bin")), QByteArray(3000, 'x'));
    QWidget window;
    auto *pane = new QWidget(&window);
    window.show();
    WidgetSendDialogs dialogs(pane, nullptr);

    auto picking = dialogs.pickFiles();
    QFileDialog *dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    // `pane` is only a child, yet the dialog must sit over the top-level window.
    EXPECT_EQ(dialog->parentWidget(), &window) << "over the window, whatever widget asked";
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(dir.path());
    // In `ExistingFiles` mode, quoted names separated by spaces select several files at once.
    dialog->selectFile(QStringLiteral("\"a.txt\" \"b.bin\""));
    QMetaObject::invokeMethod(dialog, "accept");
    const std::optional<QList<ChosenFile>> chosen = testsupport::run(std::move(picking));
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(chosen->size(), 2);
    QMap<QString, ChosenFile> byName;
    for (const ChosenFile &file : *chosen) byName.insert(file.name, file);
    EXPECT_EQ(byName.value("a.txt").size, 5);
    EXPECT_EQ(byName.value("b.bin").size, 3000);
    // Canonical paths are compared because the temporary directory can be reached by more than one
    // spelling of its path.
    EXPECT_EQ(QFileInfo(*byName.value("b.bin").path).canonicalFilePath(),
              QFileInfo(dir.file("b.bin")).canonicalFilePath());
    for (const ChosenFile &file : *chosen) EXPECT_FALSE(file.bytes.has_value()) << "content is read when it is sent";

    auto cancelled = dialogs.pickFiles();
    dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    // Escape rejects the dialog, so the task must yield no value rather than an empty list.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(testsupport::run(std::move(cancelled)).has_value());
    // Handles the events left by the closed dialogs before the window and the dialogs object go
    // away.
    platform::drainEvents();
}

TEST(WidgetSendDialogs, TheFolderDialogCarriesItsTitle) {
    testsupport::TempDir dir;
    QWidget window;
    window.show();
    WidgetSendDialogs dialogs(&window, nullptr);
    // One round accepts a folder and one cancels; both rounds share the same window and dialogs
    // object.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        auto picking = dialogs.pickFolder(QStringLiteral("Choose a folder to send"));
        QFileDialog *dialog = openDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder to send"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        if (choose) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(dir.path());
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        const std::optional<QString> chosen = testsupport::run(std::move(picking));
        // A value arrives only in the round that accepted.
        EXPECT_EQ(chosen.has_value(), choose);
        if (chosen) {
            EXPECT_EQ(QDir(*chosen).canonicalPath(), QDir(dir.path()).canonicalPath());
        }
        // Flushes the closed dialog's events before the next round looks for a new dialog.
        platform::drainEvents();
    }
}

} // namespace
