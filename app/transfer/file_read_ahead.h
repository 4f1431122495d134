#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quaylet {

// Reads a range of one file on a worker, a block at a time, keeping at most
// `blocksAhead` blocks waiting to be taken: the event loop never waits for
// the disk (a slow or network disk included), and memory stays a few blocks
// however large the file. Everything but the reads runs on the event loop.
class FileReadAhead : public std::enable_shared_from_this<FileReadAhead> {
public:
    static constexpr qint64 blockBytes = 256 * 1024;
    static constexpr int blocksAhead = 4;

    // Opens `path` to read from `offset` up to `end` or the file's end,
    // whichever comes first. Throws a FileSystemError when it cannot be opened.
    static std::shared_ptr<FileReadAhead> open(const QString &path, qint64 offset, qint64 end);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead &) = delete;
    FileReadAhead &operator=(const FileReadAhead &) = delete;

    // The file's size when it was opened.
    qint64 fileSize() const { return fileSize_; }
    // The next bytes, at most `maxBytes`: none at the end of the range (or of
    // a file that shrank), an empty array while the next block is still
    // being read, for whenReady to say when to ask again. Throws a
    // FileSystemError when the read failed.
    std::optional<QByteArray> next(qint64 maxBytes);
    // Calls `wake` once, on the event loop, after the next read has ended.
    void whenReady(std::function<void()> wake);

    // Blocks read and not yet taken in full, and whether a read is running.
    int blocksWaiting() const { return int(blocks_.size()); }
    bool reading() const { return reading_; }

private:
    struct Descriptor;
    struct Block {
        QByteArray bytes;
        int error = 0; // errno of a failed read
    };

    FileReadAhead(QString path, std::shared_ptr<Descriptor> descriptor, qint64 offset, qint64 end, qint64 fileSize);
    void readMore();
    void arrived(Block block, qint64 asked);

    QString path_;
    std::shared_ptr<Descriptor> descriptor_;
    qint64 readAt_;
    qint64 end_;
    qint64 fileSize_;
    std::deque<Block> blocks_;
    qsizetype taken_ = 0; // bytes of the first block handed out already
    bool reading_ = false;
    bool finished_ = false; // the file ended early or a read failed: no further reads
    std::function<void()> wake_;
};

} // namespace quaylet
