/*
 * Gives each store test a private machine: in-memory preferences, method channels and credentials,
 * a fake clock and a documents folder inside a temporary directory, all wired into one
 * TransferContext that the tests pass to store functions. answerRestore puts a host handler on the
 * receiving-folder channel, and the free helpers read, set or probe file times and existence
 * through lstat and utimensat, so symbolic links are never followed.
 */
#pragma once

#include "app/transfer/transfer_context.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/credentials_memory.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace storetest {

// A machine for the store: preferences, channels and credentials in memory,
// the documents folder inside a temporary folder.
class StoreFixture : public ::testing::Test {
protected:
    // ctx holds raw pointers to sibling members, so it is valid only for the fixture's lifetime;
    // every member is already built before this body runs.
    StoreFixture() {
        ctx.preferences = &preferences;
        ctx.channels = &channels;
        ctx.credentials = &credentials;
        ctx.clock = &clock;
        ctx.documentsPath = temp.file("Documents");
    }

    // The fallback root sits beneath ctx.documentsPath, so each test gets its own and can check
    // that it was never created.
    QString defaultRoot() const { return temp.file("Documents/Quaylet Receipts"); }

    // Makes "restore" answer with the given reply.
    void answerRestore(platform::ChannelReply reply) {
        // The reply is captured by value so the handler outlives the argument; only the "restore"
        // method gets it, and any other method on this channel is told notImplemented.
        channels.setHostHandler("quaylet/receiving-folder", [reply](const platform::MethodCall &call, platform::ReplySink sink) {
            sink(call.method == "restore" ? reply : platform::ChannelReply::notImplemented());
        });
    }

    testsupport::TempDir temp;
    platform::MemoryPreferences preferences;
    platform::MethodChannels channels;
    platform::MemoryCredentialStore credentials;
    platform::FakeClock clock;
    quaylet::TransferContext ctx;
};

// The time is in milliseconds, or -1 when lstat fails; for example 12 s and 345678901 ns give
// 12*1000 + 345 = 12345.
inline qint64 modifiedMsOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

inline void writeFileAt(const QString &path, const QByteArray &bytes, qint64 modifiedMs) {
    testsupport::writeFile(path, bytes);
    // UTIME_OMIT keeps the access time; the modified time is split, so 1700000000123 ms becomes
    // 1700000000 s and 123000000 ns.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modifiedMs / 1000), long(modifiedMs % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// lstat also succeeds for a symbolic link whose target is missing, so a dangling link counts as
// existing.
inline bool exists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace storetest
