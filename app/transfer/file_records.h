#pragma once

#include "platform/file_hash.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quaylet::detail {

// The SHA-256 a sender gave for a file, as the 32 bytes it names. Hashes are
// compared as text, exactly: one equals only its lower-case hexadecimal form,
// and a text that is not such a form is kept as one that equals nothing.
class ExpectedSha256 {
public:
    ExpectedSha256(const QString &text); // NOLINT: assigned from the text as sent
    ExpectedSha256(const std::array<unsigned char, 32> &digest, bool isDigest) : digest_(digest), isDigest_(isDigest) {}
    bool operator==(const QString &text) const;
    bool operator==(const ExpectedSha256 &other) const = default;
    const std::array<unsigned char, 32> &digest() const { return digest_; }
    bool isDigest() const { return isDigest_; }

private:
    std::array<unsigned char, 32> digest_{};
    bool isDigest_ = false;
};

// One file of an upload session as a request works on it; changed only by
// uploads of it and by the opening of its session. A session keeps its files
// in FileRecords and hands out one of these for each file being worked on.
struct ReceivedFile {
    QString fileId;
    QString fileName;
    QString relativePath; // where it lies under the received folder
    // Where the session put it before a different file already there moved
    // it to a numbered name; the numbered names count from this one.
    QString offeredPath;
    std::optional<ExpectedSha256> sha256;
    bool verifyByMetadata = false;
    bool completed = false;
    std::optional<qint64> modifiedMilliseconds;
    qint64 sizeBytes = 0;
    qint64 bytesReceived = 0;
    // For a file with a hash: the hash of the bytes its part file held when
    // an upload of it last stopped, so the next one goes on from there
    // instead of reading them again.
    std::optional<platform::Sha256Stream> partHash;
    // While an upload writes, the state is fed on this worker instead; an
    // upload that takes over from a stalled one finds it here. Kept only
    // while the file is worked on.
    std::shared_ptr<platform::Sha256Worker> partHashing;
    // Why no upload of this file can be taken (every name for it is taken);
    // empty when it can.
    QString refusal;

    // An ordinary send (its hash given, no metadata shortcut asked for) never
    // replaces a different file: it takes a numbered name beside it. A sync
    // session's file replaces its own older copy, hash or not.
    bool keepsOtherFiles() const { return sha256 && !verifyByMetadata; }

    QString partName() const;   // the part file's name in the target's folder
    QString targetName() const; // the last segment of relativePath
    QString partRelativePath() const;
};

// The files of a session, kept compactly: the fixed fields of each in a
// small record, its texts as UTF-8 in one block, and what few files have
// (a refusal, the hash of a stopped upload's part) beside them. A hundred
// thousand files take a few megabytes. A record is read out whole to be
// worked on and put back whole.
class FileRecords {
public:
    qsizetype size() const { return qsizetype(records_.size()); }
    void reserve(qsizetype files);
    // Gives back the room kept for more files: a session's files are all in.
    void squeeze();
    void append(const ReceivedFile &file);
    ReceivedFile at(qsizetype index) const;
    void set(qsizetype index, const ReceivedFile &file);

    // Fields read without making the whole record.
    QByteArrayView fileIdUtf8(qsizetype index) const;
    QString fileId(qsizetype index) const;
    QString relativePath(qsizetype index) const;
    QString fileName(qsizetype index) const;
    std::optional<qint64> modifiedMilliseconds(qsizetype index) const;
    bool completed(qsizetype index) const { return records_[size_t(index)].flags & completedFlag; }
    bool keepsOtherFiles(qsizetype index) const;
    qint64 sizeBytes(qsizetype index) const { return records_[size_t(index)].sizeBytes; }
    qint64 bytesReceived(qsizetype index) const { return records_[size_t(index)].bytesReceived; }
    qsizetype completedCount() const;

    // Changes every relative path by `change` at once, its texts packed anew.
    void changePaths(const std::function<QString(const QString &)> &change);
    // The memory the records take, their room to grow included.
    qint64 heldBytes() const;

private:
    enum Flag : quint8 {
        hasShaFlag = 1,
        shaIsDigestFlag = 2,
        hasModifiedFlag = 4,
        verifyByMetadataFlag = 8,
        completedFlag = 16,
        nameIsTargetFlag = 32,  // the file name is the last segment of the path
        offeredIsPathFlag = 64, // the offered path is the path
    };
    struct Record {
        quint32 textAt = 0; // the id, the path, then the name and the offered path when they are texts of their own
        quint32 idBytes = 0;
        quint32 pathBytes = 0;
        quint32 nameBytes = 0;
        quint32 offeredBytes = 0;
        quint8 flags = 0;
        qint64 sizeBytes = 0;
        qint64 bytesReceived = 0;
        qint64 modifiedMilliseconds = 0;
        std::array<unsigned char, 32> sha{};
    };

    Record recordOf(const ReceivedFile &file, QByteArray &texts) const;
    QString text(quint32 at, quint32 bytes) const;

    std::vector<Record> records_;
    QByteArray texts_;
    QHash<qsizetype, QString> refusals_;
    QHash<qsizetype, platform::Sha256Stream> partHashes_;
};

// Whether a relative path is taken among a session's files or by the names
// chosen since, without a text of its own for each: the paths are known by
// their hashes, and compared in full only when a hash matches.
class PathSet {
public:
    explicit PathSet(const FileRecords &records);
    bool contains(const QString &path) const;
    void insert(const QString &path) { added_.insert(path); }
    // Leaves out the file at `index` (the one asking about its own names).
    void leaveOut(qsizetype index) { leftOut_ = index; }

private:
    const FileRecords *records_;
    std::vector<std::pair<quint64, qsizetype>> byHash_; // sorted
    QSet<QString> added_;
    qsizetype leftOut_ = -1;
};

quint64 pathHash(QStringView path);

} // namespace quaylet::detail
