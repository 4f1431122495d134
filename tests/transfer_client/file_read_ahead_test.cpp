/*
 * Tests FileReadAhead against real files in a temporary directory: which bytes a range yields, how
 * far reading runs ahead of what is taken, and how opening fails. next() gives an empty chunk when
 * nothing is ready yet and nullopt when the range is done; drain() handles both by waiting on
 * whenReady() before asking again.
 */
#include "app/transfer/file_read_ahead.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using quaylet::FileReadAhead;

namespace {

// Each byte depends on its own index, so a range read from the wrong offset, or with a chunk
// dropped or repeated, differs from bytes.mid() of the same range.
QByteArray patterned(qint64 size) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + i / 7919) & 0xff);
    return bytes;
}

// Takes everything the reader gives, waiting for it where it says so.
QByteArray drain(FileReadAhead &reader, qint64 maxBytes, qint64 *largestChunk) {
    QByteArray all;
    for (;;) {
        std::optional<QByteArray> chunk = reader.next(maxBytes);
        if (!chunk) return all;
        // An empty chunk is not the end, only a read that has not caught up, so the loop registers
        // for readiness and waits, bounded by waitFor's own limit, before asking again.
        if (chunk->isEmpty()) {
            bool ready = false;
            reader.whenReady([&ready] { ready = true; });
            EXPECT_TRUE(testsupport::waitFor([&ready] { return ready; }));
            continue;
        }
        *largestChunk = std::max<qint64>(*largestChunk, chunk->size());
        all += *chunk;
    }
}

} // namespace

TEST(FileReadAhead, DeliversExactlyTheRangeAskedForInChunksOfAtMostTheSizeAsked) {
    testsupport::TempDir dir;
    // Three whole blocks plus a partial one, so the cases cross block boundaries and end inside
    // the last block.
    const qint64 size = 3 * FileReadAhead::blockBytes + 12345;
    const QByteArray bytes = patterned(size);
    const QString path = dir.file(QStringLiteral("movie.bin"));
    testsupport::writeFile(path, bytes);

    struct Case {
        const char *what;
        qint64 offset;
        qint64 end;
    };
    const Case cases[] = {
        {"the whole file", 0, size},
        {"from inside a block", FileReadAhead::blockBytes + 17, size},
        {"up to an end before the file's", 1000, 2 * FileReadAhead::blockBytes + 5},
        {"past the file's end (it shrank)", 10, size + 4096},
        {"from the end", size, size},
        {"an empty file's range", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto reader = FileReadAhead::open(path, c.offset, c.end);
        EXPECT_EQ(reader->fileSize(), size);
        qint64 largest = 0;
        const QByteArray got = drain(*reader, 65536, &largest);
        // The expected bytes stop at the file's real size even when the asked end lies past it:
        // offset 10 with end size+4096 expects size-10 bytes, and offset size gives to - offset =
        // 0, so nothing is expected.
        const qint64 to = std::min(c.end, size);
        EXPECT_EQ(got, bytes.mid(c.offset, std::max<qint64>(0, to - c.offset)));
        EXPECT_LE(largest, 65536);
    }
}

TEST(FileReadAhead, ReadsOnlyAFewBlocksAheadOfWhatIsTaken) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("large.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A fresh file resized this way is sparse, so 64 blocks cost little disk while giving the
        // reader far more than blocksAhead to read.
        ASSERT_TRUE(file.resize(64 * FileReadAhead::blockBytes)); // sparse
    }
    auto reader = FileReadAhead::open(path, 0, 64 * FileReadAhead::blockBytes);
    // Right after open no block has been read, so next() answers with an empty chunk instead of
    // blocking.
    EXPECT_EQ(reader->next(65536), QByteArray()) << "nothing is read on the event loop";
    ASSERT_TRUE(testsupport::waitFor([&] { return !reader->reading(); }));
    EXPECT_EQ(reader->blocksWaiting(), FileReadAhead::blocksAhead);

    // Taking one block's worth lets one more block be read, no more.
    for (qint64 taken = 0; taken < FileReadAhead::blockBytes;) taken += reader->next(65536)->size();
    // Reading happens off the event loop, so the count is taken only once reading has stopped; it
    // is still blocksAhead because the block freed by taking was refilled by exactly one more
    // read.
    ASSERT_TRUE(testsupport::waitFor([&] { return !reader->reading(); }));
    EXPECT_EQ(reader->blocksWaiting(), FileReadAhead::blocksAhead);
}

TEST(FileReadAhead, WhatCannotBeReadFailsNamingItsPath) {
    testsupport::TempDir dir;
    // A missing file and a directory must both fail at open, each error naming the path it was
    // given.
    for (const QString &path : {dir.file(QStringLiteral("missing.bin")), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        try {
            FileReadAhead::open(path, 0, 10);
            ADD_FAILURE() << "opened";
        } catch (const platform::FileSystemError &error) {
            EXPECT_EQ(error.path(), path);
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot read ") + path)) << error.message().toStdString();
        }
    }
}
