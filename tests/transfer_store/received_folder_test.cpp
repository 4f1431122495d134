// Where received files go: the host's answer, then the preference, then the
// default, and how failures of the host pass through.
#include "app/transfer/received_files.h"
#include "platform/errors.h"
#include "tests/transfer_store/store_fixture.h"

using namespace quaylet;
using platform::ChannelReply;
using testsupport::run;

namespace {
// Adds nothing to StoreFixture, so each test gets a fresh temporary folder, preferences and
// channels.
class ReceivedFolder : public storetest::StoreFixture {};
} // namespace

TEST_F(ReceivedFolder, RootFollowsTheHostAnswerThenThePreferenceThenTheDefault) {
    const QString picked = temp.file("Picked/Deep");
    const QString stored = temp.file("Stored");
    // This path can never be created because its parent "a-file" is an ordinary file, written on
    // the next line before any case runs.
    const QString blocked = temp.file("a-file/below"); // parent is a file: cannot be made
    testsupport::writeFile(temp.file("a-file"), "x");

    const struct {
        const char *label;
        // With no reply, the loop removes the handler instead of installing one.
        std::optional<ChannelReply> restore; // none: no handler at all
        std::optional<QString> preference;
        QString expectedRoot;
    } cases[] = {
        {"host answers a path", ChannelReply::success(picked), stored, picked},
        {"host answers null, preference used", ChannelReply::success(QVariant()), "  " + stored + " ", stored},
        {"no handler, preference used", std::nullopt, stored, stored},
        {"no handler, no preference", std::nullopt, std::nullopt, defaultRoot()},
        {"not implemented counts as no handler", ChannelReply::notImplemented(), std::nullopt, defaultRoot()},
        {"host answers empty text: it cannot be made, default used", ChannelReply::success(QString()), stored, defaultRoot()},
        {"picked folder cannot be made", ChannelReply::success(blocked), std::nullopt, defaultRoot()},
        {"blank preference", std::nullopt, "   ", defaultRoot()},
    };
    // The cases share one fixture in order, so each iteration resets both the handler and the
    // preference; only the folders created on disk carry over.
    for (const auto &c : cases) {
        if (c.restore) {
            answerRestore(*c.restore);
        } else {
            channels.setHostHandler("quaylet/receiving-folder", nullptr);
        }
        if (c.preference) {
            preferences.setString("desktop_received_folder", *c.preference);
        } else {
            preferences.remove("desktop_received_folder");
        }
        // receiptsRoot and receivedFolderPath must agree in every case.
        EXPECT_EQ(run(receiptsRoot(ctx)), c.expectedRoot) << c.label;
        EXPECT_EQ(run(receivedFolderPath(ctx)), c.expectedRoot) << c.label;
    }
    // Only the first case can have made this nested folder, which shows that resolving creates
    // missing parents.
    EXPECT_TRUE(QFileInfo(picked).isDir()) << "a picked folder is created with its parents";
    // The default was returned by several cases yet still does not exist.
    EXPECT_FALSE(QFileInfo::exists(defaultRoot())) << "the default folder is not created by resolving it";
}

// A stored preference is present, but a host error is not a missing answer: the error must pass
// through with its code and message.
TEST_F(ReceivedFolder, HostErrorOnRestoreFailsTheResolution) {
    preferences.setString("desktop_received_folder", temp.file("Stored"));
    answerRestore(ChannelReply::error("receiving_folder", "The folder is not reachable"));
    try {
        run(receiptsRoot(ctx));
        FAIL() << "a host error must not fall back";
    } catch (const platform::ChannelError &e) {
        EXPECT_EQ(e.code(), "receiving_folder");
        EXPECT_EQ(e.message(), "The folder is not reachable");
    }
    // Listing local files resolves the same root, so it fails with the same error type.
    EXPECT_THROW(run(listLocalFiles(ctx)), platform::ChannelError);
}

TEST_F(ReceivedFolder, RestoreAnswerThatIsNotTextIsAFormatError) {
    // A number where text or null is expected is a format error, not a fallback.
    answerRestore(ChannelReply::success(42));
    EXPECT_THROW(run(desktopReceivedFolderSetting(ctx)), platform::FormatError);
}

TEST_F(ReceivedFolder, SettingKeepsTheHostAnswerUntrimmedAndTrimsThePreference) {
    // The host's answer is returned exactly, spaces included.
    answerRestore(ChannelReply::success(QStringLiteral(" /x ")));
    EXPECT_EQ(run(desktopReceivedFolderSetting(ctx)), std::optional<QString>(" /x "));

    // Without a handler the setting comes from the stored preference.
    channels.setHostHandler("quaylet/receiving-folder", nullptr);
    setDesktopReceivedFolderSetting(ctx, "  /home/me/In  ").waitForFinished();
    EXPECT_EQ(preferences.getString("desktop_received_folder"), std::optional<QString>("/home/me/In"));
    EXPECT_EQ(run(desktopReceivedFolderSetting(ctx)), std::optional<QString>("/home/me/In"));

    // A blank value deletes the key instead of storing an empty string.
    setDesktopReceivedFolderSetting(ctx, "   ").waitForFinished();
    EXPECT_FALSE(preferences.containsKey("desktop_received_folder"));
    EXPECT_EQ(run(desktopReceivedFolderSetting(ctx)), std::nullopt);

    // When the preference store refuses writes, the failure reaches the caller as FileSystemError.
    preferences.setRefuseWrites(true);
    EXPECT_THROW(setDesktopReceivedFolderSetting(ctx, "/y").waitForFinished(), platform::FileSystemError)
        << "a refused write is reported";
}
