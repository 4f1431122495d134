// Where the private key lives. The sticky choice is what keeps a keychain that
// happens not to answer from looking like "no key" (which would make a new
// identity and unpair every device).
#include "platform/credentials_file.h"
#include "platform/credentials_keychain.h"
#include "platform/credentials_memory.h"
#include "platform/credentials_sticky.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <QFile>

#include <sys/stat.h>

using namespace platform;
using testsupport::run;

namespace {

// Fixture that wires the sticky store to in-memory preferences and two in-memory credential
// stores, passed as keychain then file. Tests switch failures on for either store and read back
// its secrets and read counts.
class Sticky : public ::testing::Test {
protected:
    MemoryPreferences preferences;
    MemoryCredentialStore keychain;
    MemoryCredentialStore file;
    // Members are constructed in declaration order, so preferences, keychain and file already
    // exist when the store takes them; declaring the store first would hand it unconstructed
    // objects.
    StickyCredentialStore store{preferences, keychain, file};

    // The record of the chosen store is the "credential_store" preference, and an empty optional
    // means no store has been chosen yet.
    std::optional<QString> marker() const { return preferences.getString("credential_store"); }
};

// Returns only the permission bits, because the 0777 mask drops the file type and the setuid,
// setgid and sticky bits. The struct is value-initialised, so a path that stat cannot reach reads
// as mode 0.
mode_t modeOf(const QString &path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

} // namespace

// With no record, a read answers nullopt without touching either store, because zero reads are
// counted on both.
TEST_F(Sticky, FirstWritePicksTheKeychainWhenItAnswers) {
    EXPECT_EQ(run(store.read("k")), std::nullopt);
    EXPECT_EQ(keychain.reads() + file.reads(), 0) << "nothing recorded: nothing to read";

    run(store.write("k", "secret"));
    EXPECT_EQ(marker(), std::optional<QString>("keychain"));
    EXPECT_EQ(keychain.secrets().value("k"), "secret");
    EXPECT_TRUE(file.secrets().isEmpty());
    EXPECT_EQ(run(store.read("k")), std::optional<QString>("secret"));
}

// The keychain is healthy again and holds a different value, yet reads and writes still go to the
// recorded file.
TEST_F(Sticky, FirstWriteFallsBackToTheFileWhenTheKeychainFails) {
    keychain.setFailAll(true);
    run(store.write("k", "secret"));
    EXPECT_EQ(marker(), std::optional<QString>("file"));
    EXPECT_EQ(file.secrets().value("k"), "secret");

    keychain.setFailAll(false);
    run(keychain.write("k", "other"));
    EXPECT_EQ(run(store.read("k")), std::optional<QString>("secret")) << "the file stays the store once recorded";
    run(store.write("k", "next"));
    EXPECT_EQ(file.secrets().value("k"), "next");
    EXPECT_EQ(keychain.secrets().value("k"), "other");
}

// Had the store fallen back here, the file's value would pass for the key. Instead each call
// throws, the file is neither read nor written, and the record stays "keychain".
TEST_F(Sticky, RecordedKeychainThatFailsLaterFailsInsteadOfReadingAsAbsent) {
    run(store.write("k", "secret"));
    run(file.write("k", "must not be read"));
    keychain.setFailAll(true);

    EXPECT_THROW(run(store.read("k")), QuayletError);
    EXPECT_EQ(file.reads(), 0);
    EXPECT_THROW(run(store.write("k", "new")), QuayletError);
    EXPECT_EQ(file.secrets().value("k"), "must not be read") << "no silent switch of stores";
    EXPECT_THROW(run(store.remove("k")), QuayletError);
    EXPECT_EQ(marker(), std::optional<QString>("keychain"));
}

// The record outlives the removal, so a later first write does not pick a store again.
TEST_F(Sticky, RemoveGoesToTheRecordedStoreAndKeepsTheRecord) {
    run(store.write("k", "secret"));
    run(store.remove("k"));
    EXPECT_FALSE(keychain.secrets().contains("k"));
    EXPECT_EQ(marker(), std::optional<QString>("keychain"));
    EXPECT_EQ(run(store.read("k")), std::nullopt);
}

// When the record cannot be saved, the keychain ends up empty, so no secret is left in a store
// that nothing points to.
TEST_F(Sticky, SecretIsTakenBackWhenItsRecordCannotBeSaved) {
    preferences.setRefuseWrites(true);
    EXPECT_THROW(run(store.write("k", "secret")), FileSystemError);
    EXPECT_TRUE(keychain.secrets().isEmpty());
    EXPECT_FALSE(marker().has_value());
}

// A record naming an unknown store throws on both read and write instead of choosing one.
TEST_F(Sticky, UnknownRecordIsAFormatError) {
    preferences.setString("credential_store", "cloud");
    EXPECT_THROW(run(store.read("k")), FormatError);
    EXPECT_THROW(run(store.write("k", "s")), FormatError);
}

TEST(FileCredentials, SecretsLiveInOwnerOnlyFilesReplacedWhole) {
    testsupport::TempDir temp;
    const QString folder = temp.file("data/credentials");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    FileCredentialStore store(folder);

    EXPECT_EQ(run(store.read("tls_private_key")), std::nullopt);
    run(store.write("tls_private_key", "first"));
    // The second value holds a non-ASCII character, so the read-back checks that the text survives
    // the file's encoding and that the shorter first value left nothing behind.
    run(store.write("tls_private_key", "second \u00e9"));
    EXPECT_EQ(run(store.read("tls_private_key")), std::optional<QString>("second \u00e9"));
    EXPECT_EQ(modeOf(store.filePath("tls_private_key")), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u) << "an existing folder is tightened";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"tls_private_key.secret"})
        << "no temporary file is left behind";

    run(store.remove("tls_private_key"));
    // Removing an entry that is already gone must not throw.
    run(store.remove("tls_private_key"));
    EXPECT_EQ(run(store.read("tls_private_key")), std::nullopt);

    // The folder here does not exist yet, and the first write creates the whole chain with
    // owner-only access.
    FileCredentialStore fresh(temp.file("new/deeper"));
    run(fresh.write("k", "v"));
    EXPECT_EQ(modeOf(temp.file("new/deeper")), 0700u);
}

TEST(FileCredentials, UnreadableEntryFailsRatherThanReadingAsAbsent) {
    testsupport::TempDir temp;
    FileCredentialStore store(temp.path());
    // A folder at the entry's own path makes the read fail with FileSystemError; answering nullopt
    // would look like a missing key.
    QDir().mkpath(store.filePath("k")); // a folder where the file should be
    EXPECT_THROW(run(store.read("k")), FileSystemError);
    // Names that are empty, climb out with "..", contain a slash or already end in ".secret" are
    // refused with FormatError on both read and write.
    for (const char *bad : {"", "../k", "a/b", "k.secret"}) {
        EXPECT_THROW(run(store.read(bad)), FormatError) << bad;
        EXPECT_THROW(run(store.write(bad, "x")), FormatError) << bad;
    }
}

TEST(KeychainCredentials, NoSecretServiceFailsInsteadOfReadingAsAbsent) {
    // No session bus at all: the keychain cannot answer.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The session bus address points at a socket path that does not exist, so no secret service
    // can answer and the read must throw rather than report the key absent.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quaylet-test-bus");
    KeychainCredentialStore store(std::chrono::seconds(30), QStringLiteral("QuayletTest"));
    EXPECT_THROW(run(store.read("k")), QuayletError);
    // qgetenv gives an empty array both for an unset variable and for one set to empty, so either
    // case is restored as unset.
    if (saved.isEmpty()) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    }
}
