/*
 * Tests the receiving-folder channel handler with a temporary INI settings file and a
 * ScriptedPicker that the test answers after the call has started. choose starts the "choose"
 * call, processes events so the handler reaches the picker, completes the one pending answer, and
 * runs the call to its result. storedOnDisk reads the key through a second QSettings on the same
 * file, as a later run would. The cases cover remembering, cancelling, deferring with "remember"
 * false, unreadable stored values, failed saves, a failing picker, and unknown methods.
 */
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/async.h"
#include "platform/dialogs.h"
#include "platform/host_handlers/receiving_folder_handler.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>

using namespace platform;
using testsupport::run;
using testsupport::TempDir;

namespace {

// A picker the test answers by hand, after the call has been made.
class ScriptedPicker : public FolderPicker {
public:
    // Each call leaves a Completer in pending and suspends until the test completes or fails that
    // entry.
    QCoro::Task<std::optional<QString>> chooseFolder() override {
        Completer<std::optional<QString>> answer;
        pending.push_back(answer);
        co_return co_await answer;
    }
    // The fixture expects at most one open request at a time.
    std::vector<Completer<std::optional<QString>>> pending;
};

struct ReceivingFolderFixture : ::testing::Test {
    TempDir dir;
    QString settingsPath = dir.file("host.conf");
    // Shared with the handler, so tests can also read what it holds in memory.
    std::shared_ptr<QSettings> settings = std::make_shared<QSettings>(settingsPath, QSettings::IniFormat);
    std::shared_ptr<ScriptedPicker> chooser = std::make_shared<ScriptedPicker>();
    MethodChannels channels;

    void SetUp() override {
        channels.setHostHandler(receivingFolderChannelName, makeReceivingFolderHandler(settings, chooser));
    }

    QVariant restore() { return run(channels.invokeMethod(receivingFolderChannelName, "restore")); }

    // Runs "choose" and lets the user answer once the panel is up.
    QVariant choose(std::optional<QString> answer, QVariant arguments = {}) {
        // The call is started but not yet run to completion; processEvents gives the handler the
        // turn it needs to open the picker.
        auto call = channels.invokeMethod(receivingFolderChannelName, "choose", arguments);
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser->pending.size(), 1u) << "the panel opens and the call waits for it";
        // With no request to answer, this returns null; the expectation above has already recorded
        // the failure.
        if (chooser->pending.empty()) return {};
        auto done = chooser->pending.back();
        // Emptied before completing, so the next choose starts with no leftover request.
        chooser->pending.clear();
        done.complete(answer);
        return run(std::move(call));
    }

    QVariant storedOnDisk() const {
        return QSettings(settingsPath, QSettings::IniFormat).value(receivingFolderSettingsKey);
    }
};

// Passes only if act throws a ChannelError with code "receiving_folder" and a non-empty message;
// any other exception escapes and fails the test.
void expectFolderError(const std::function<void()> &act) {
    try {
        act();
        ADD_FAILURE() << "no error";
    } catch (const ChannelError &e) {
        EXPECT_EQ(e.code(), "receiving_folder");
        EXPECT_FALSE(e.message().isEmpty());
    }
}

} // namespace

TEST_F(ReceivingFolderFixture, ChooseRemembersAndCancelKeepsTheEarlierChoice) {
    EXPECT_TRUE(restore().isNull()) << "nothing chosen yet";
    // INI-format QSettings can read comma-separated text as a list, so the path must come back
    // whole.
    const QString first = dir.file("In, with a comma");
    QDir().mkpath(first);
    EXPECT_EQ(choose(first), QVariant(first));
    EXPECT_EQ(storedOnDisk(), QVariant(first));
    EXPECT_EQ(restore(), QVariant(first));

    // Cancelling answers null and keeps both the remembered and the stored choice.
    EXPECT_TRUE(choose(std::nullopt).isNull());
    EXPECT_EQ(restore(), QVariant(first));
    EXPECT_EQ(storedOnDisk(), QVariant(first));

    const QString second = dir.file("Second");
    // The trailing slash is removed from the answer.
    EXPECT_EQ(choose(second + "/"), QVariant(second));
    EXPECT_EQ(restore(), QVariant(second));
}

// The application carries the received files first and only then has the
// choice remembered, so a change cut on the way leaves the earlier folder.
TEST_F(ReceivingFolderFixture, AChoiceNotToRememberYetIsRememberedWhenAsked) {
    const QString first = dir.file("First");
    ASSERT_EQ(choose(first), QVariant(first));
    const QString second = dir.file("Second");
    // The folder is returned but neither remembered nor written.
    EXPECT_EQ(choose(second + "/", QVariantMap{{"remember", false}}), QVariant(second));
    EXPECT_EQ(restore(), QVariant(first));
    EXPECT_EQ(storedOnDisk(), QVariant(first));

    // The path given is normalised and then stored.
    EXPECT_EQ(run(channels.invokeMethod(receivingFolderChannelName, "remember", QVariantMap{{"path", second + "/"}})),
              QVariant(second));
    EXPECT_EQ(restore(), QVariant(second));
    EXPECT_EQ(storedOnDisk(), QVariant(second));

    // An unreadable "remember" argument keeps the default: the choice is kept.
    const QString third = dir.file("Third");
    EXPECT_EQ(choose(third, QVariantMap{{"remember", "no"}}), QVariant(third));
    EXPECT_EQ(restore(), QVariant(third));
}

TEST_F(ReceivingFolderFixture, RememberWithoutAFolderIsAnErrorAndChangesNothing) {
    const QString kept = dir.file("Kept");
    ASSERT_EQ(choose(kept), QVariant(kept));
    // No arguments, an empty path, a relative path and a non-text path are each rejected.
    for (const QVariant &arguments : {QVariant(), QVariant(QVariantMap{{"path", ""}}), QVariant(QVariantMap{{"path", "In"}}),
                                      QVariant(QVariantMap{{"path", 7}})}) {
        SCOPED_TRACE(arguments.toString().toStdString());
        expectFolderError([&] { run(channels.invokeMethod(receivingFolderChannelName, "remember", arguments)); });
        EXPECT_EQ(restore(), QVariant(kept));
    }
}

TEST_F(ReceivingFolderFixture, RestoreGivesTheStoredPathEvenWhenTheFolderIsGone) {
    const QString folder = dir.file("Received");
    QDir().mkpath(folder);
    ASSERT_EQ(choose(folder), QVariant(folder));
    // restore does not check that the folder still exists.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(restore(), QVariant(folder));

    // A later run reads the same choice back.
    auto restarted = std::make_shared<QSettings>(settingsPath, QSettings::IniFormat);
    MethodChannels again;
    // A fresh QSettings and a fresh MethodChannels over the same file, standing for a restart.
    again.setHostHandler(receivingFolderChannelName, makeReceivingFolderHandler(restarted, chooser));
    EXPECT_EQ(run(again.invokeMethod(receivingFolderChannelName, "restore")), QVariant(folder));
}

TEST_F(ReceivingFolderFixture, AStoredValueThatCannotBeReadIsAnError) {
    const std::vector<std::pair<const char *, QVariant>> unreadable = {
        {"a list", QStringList{"/a", "/b"}},
        {"empty", QString()},
        {"relative", QString("Received")},
        {"a number", 42},
    };
    for (const auto &[name, value] : unreadable) {
        SCOPED_TRACE(name);
        settings->setValue(receivingFolderSettingsKey, value);
        expectFolderError([&] { restore(); });
        // The error leaves the faulty value as it was.
        EXPECT_EQ(settings->value(receivingFolderSettingsKey), value) << "the saved value stays";
    }
    // A new choice mends it.
    EXPECT_EQ(choose(dir.file("New")), QVariant(dir.file("New")));
    EXPECT_EQ(restore(), QVariant(dir.file("New")));
}

TEST_F(ReceivingFolderFixture, AChoiceThatCannotBeSavedIsAnErrorAndChangesNothing) {
    ASSERT_EQ(choose(dir.file("Kept")), QVariant(dir.file("Kept")));
    // The settings file is replaced by a folder, so it can no longer be written.
    ASSERT_TRUE(QFile::remove(settingsPath));
    ASSERT_TRUE(QDir().mkpath(settingsPath));
    expectFolderError([&] { choose(dir.file("Lost")); });
    // The choice that could not be saved is not kept in the shared QSettings either.
    EXPECT_EQ(settings->value(receivingFolderSettingsKey), QVariant(dir.file("Kept")));
}

TEST_F(ReceivingFolderFixture, OtherMethodsAreNotImplemented) {
    // Capitalisation, another name and a trailing space are not aliases.
    for (const char *method : {"Choose", "pick", "restore "}) {
        EXPECT_THROW(run(channels.invokeMethod(receivingFolderChannelName, method)), MissingHandlerError) << method;
    }
    // An unknown method never opens the picker.
    EXPECT_TRUE(chooser->pending.empty());
}

TEST_F(ReceivingFolderFixture, APickerThatFailsIsAFolderError) {
    auto call = channels.invokeMethod(receivingFolderChannelName, "choose");
    QCoreApplication::processEvents();
    ASSERT_EQ(chooser->pending.size(), 1u);
    // The picker fails with a FileSystemError, which the handler reports as a folder error.
    chooser->pending.back().fail(std::make_exception_ptr(FileSystemError("no portal", "/")));
    expectFolderError([&] { run(std::move(call)); });
    // Nothing was ever written, so the key is absent.
    EXPECT_FALSE(storedOnDisk().isValid());
}
