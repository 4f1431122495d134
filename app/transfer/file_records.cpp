/*
 * Keeps a session's files compactly and turns them back into ReceivedFile values. recordOf packs a
 * file into a fixed record plus UTF-8 texts appended to one shared block, and at reads them back
 * in the same order; the rarely present refusal and part hash sit in hashes keyed by index. set
 * refreshes a record in place when its texts are unchanged and otherwise appends fresh texts,
 * leaving the old bytes unused until changePaths repacks the whole block. PathSet answers whether
 * a path is taken by binary search over sorted path hashes, decoding a record's path only when a
 * hash matches.
 */
#include "app/transfer/file_records.h"

#include "app/transfer/received_files.h"
#include "platform/errors.h"

#include <QHashFunctions>
#include <algorithm>
#include <limits>

namespace quaylet::detail {

namespace {

// Only lower-case digits count: 'A' to 'F' give -1, so an upper-case hash names no digest.
int hexDigitValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    return -1;
}

// The bytes that a lower-case hexadecimal SHA-256 names; none for any other text.
std::optional<std::array<unsigned char, 32>> digestNamedBy(const QString &text) {
    std::array<unsigned char, 32> digest{};
    // Two characters per byte, 64 in all; a text starting "ab" gives a first byte of 0xab, which
    // is 171.
    if (text.size() != qsizetype(2 * digest.size())) return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = hexDigitValue(text[qsizetype(2 * i)]);
        const int low = hexDigitValue(text[qsizetype(2 * i + 1)]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return digest;
}

// With no slash lastIndexOf gives -1, and mid(0) is the whole path.
QStringView lastSegment(QStringView path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The length returned is in UTF-8 bytes, which is what a record stores, not a count of characters.
quint32 appendText(QByteArray &texts, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    texts += utf8;
    return quint32(utf8.size());
}

} // namespace

ExpectedSha256::ExpectedSha256(const QString &text) {
    if (const auto digest = digestNamedBy(text)) {
        digest_ = *digest;
        isDigest_ = true;
    }
}

// A text naming no digest, or a hash kept from such a text, compares unequal.
bool ExpectedSha256::operator==(const QString &text) const {
    if (!isDigest_) return false;
    const auto digest = digestNamedBy(text);
    return digest && *digest == digest_;
}

QString ReceivedFile::targetName() const { return relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1); }

QString ReceivedFile::partName() const { return partFilePath(targetName(), modifiedMilliseconds); }

QString ReceivedFile::partRelativePath() const {
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return relativePath.left(slash + 1) + partName();
}

void FileRecords::reserve(qsizetype files) { records_.reserve(size_t(files)); }

void FileRecords::squeeze() {
    records_.shrink_to_fit();
    texts_.squeeze();
}

FileRecords::Record FileRecords::recordOf(const ReceivedFile &file, QByteArray &texts) const {
    Record record;
    // Offsets and lengths are stored as quint32, so the block may not pass half that range before
    // this record's texts go in.
    if (texts.size() > std::numeric_limits<quint32>::max() / 2) {
        throw platform::QuayletError(QStringLiteral("A session's file names take more room than it may hold."));
    }
    // One record's texts are contiguous: id, path, then the name and the offered path when they
    // are stored.
    record.textAt = quint32(texts.size());
    record.idBytes = appendText(texts, file.fileId);
    record.pathBytes = appendText(texts, file.relativePath);
    // A name equal to the path's last segment is kept only as a flag: path "a/b.txt" with name
    // "b.txt" adds no name bytes.
    if (file.fileName == lastSegment(file.relativePath)) {
        record.flags |= nameIsTargetFlag;
    } else {
        record.nameBytes = appendText(texts, file.fileName);
    }
    if (file.offeredPath.isEmpty() || file.offeredPath == file.relativePath) {
        // An empty offered path (none chosen yet) and one equal to the path
        // read back alike: the path, which is what the choice starts from.
        if (!file.offeredPath.isEmpty()) record.flags |= offeredIsPathFlag;
    } else {
        record.offeredBytes = appendText(texts, file.offeredPath);
    }
    if (file.sha256) {
        record.flags |= hasShaFlag;
        // The flag keeps a hash read from a non-hexadecimal text comparing unequal after at
        // rebuilds it.
        if (file.sha256->isDigest()) record.flags |= shaIsDigestFlag;
        record.sha = file.sha256->digest();
    }
    if (file.modifiedMilliseconds) {
        record.flags |= hasModifiedFlag;
        record.modifiedMilliseconds = *file.modifiedMilliseconds;
    }
    if (file.verifyByMetadata) record.flags |= verifyByMetadataFlag;
    if (file.completed) record.flags |= completedFlag;
    record.sizeBytes = file.sizeBytes;
    record.bytesReceived = file.bytesReceived;
    return record;
}

void FileRecords::append(const ReceivedFile &file) {
    // Refusals and part hashes are rare, so they are kept beside the records, keyed by index,
    // rather than in each one.
    records_.push_back(recordOf(file, texts_));
    const qsizetype index = size() - 1;
    if (!file.refusal.isEmpty()) refusals_.insert(index, file.refusal);
    if (file.partHash) partHashes_.insert(index, *file.partHash);
}

QString FileRecords::text(quint32 at, quint32 bytes) const {
    return QString::fromUtf8(texts_.constData() + at, qsizetype(bytes));
}

// The texts are read in the order recordOf wrote them, advancing `at` past each one stored.
ReceivedFile FileRecords::at(qsizetype index) const {
    const Record &record = records_[size_t(index)];
    ReceivedFile file;
    quint32 at = record.textAt;
    file.fileId = text(at, record.idBytes);
    at += record.idBytes;
    file.relativePath = text(at, record.pathBytes);
    at += record.pathBytes;
    if (record.flags & nameIsTargetFlag) {
        file.fileName = lastSegment(file.relativePath).toString();
    } else {
        file.fileName = text(at, record.nameBytes);
        at += record.nameBytes;
    }
    // An offered path is stored only when non-empty and different from the path, so a stored one
    // always has bytes; otherwise the flag tells the path from none.
    if (record.offeredBytes > 0) {
        file.offeredPath = text(at, record.offeredBytes);
    } else if (record.flags & offeredIsPathFlag) {
        file.offeredPath = file.relativePath;
    }
    if (record.flags & hasShaFlag) file.sha256 = ExpectedSha256(record.sha, record.flags & shaIsDigestFlag);
    if (record.flags & hasModifiedFlag) file.modifiedMilliseconds = record.modifiedMilliseconds;
    file.verifyByMetadata = record.flags & verifyByMetadataFlag;
    file.completed = record.flags & completedFlag;
    file.sizeBytes = record.sizeBytes;
    file.bytesReceived = record.bytesReceived;
    file.refusal = refusals_.value(index);
    if (const auto hashed = partHashes_.constFind(index); hashed != partHashes_.cend()) file.partHash = *hashed;
    return file;
}

void FileRecords::set(qsizetype index, const ReceivedFile &file) {
    Record &record = records_[size_t(index)];
    // Texts that did not change keep their place; changed ones are added.
    const ReceivedFile before = at(index);
    if (before.fileId == file.fileId && before.relativePath == file.relativePath && before.fileName == file.fileName &&
        before.offeredPath == file.offeredPath) {
        // The copy keeps textAt and the byte counts of the unchanged texts; the fresh flags agree
        // with them since the texts compared equal, and the throwaway block only gives recordOf
        // somewhere to write.
        Record changed = record;
        QByteArray unused;
        const Record fresh = recordOf(file, unused);
        changed.flags = fresh.flags;
        changed.sha = fresh.sha;
        changed.modifiedMilliseconds = fresh.modifiedMilliseconds;
        changed.sizeBytes = fresh.sizeBytes;
        changed.bytesReceived = fresh.bytesReceived;
        record = changed;
    } else {
        // New texts go at the end of the block; the old ones stay as unused bytes until
        // changePaths repacks.
        record = recordOf(file, texts_);
    }
    // An empty refusal removes the entry, so the hash holds only files that have one.
    if (file.refusal.isEmpty()) {
        refusals_.remove(index);
    } else {
        refusals_.insert(index, file.refusal);
    }
    if (file.partHash) {
        partHashes_.insert(index, *file.partHash);
    } else {
        partHashes_.remove(index);
    }
}

QByteArrayView FileRecords::fileIdUtf8(qsizetype index) const {
    const Record &record = records_[size_t(index)];
    // The view points into the block, so it is valid only until the block next changes.
    return QByteArrayView(texts_.constData() + record.textAt, qsizetype(record.idBytes));
}

QString FileRecords::fileId(qsizetype index) const { return QString::fromUtf8(fileIdUtf8(index)); }

QString FileRecords::relativePath(qsizetype index) const {
    const Record &record = records_[size_t(index)];
    return text(record.textAt + record.idBytes, record.pathBytes);
}

QString FileRecords::fileName(qsizetype index) const {
    const Record &record = records_[size_t(index)];
    if (record.flags & nameIsTargetFlag) return lastSegment(relativePath(index)).toString();
    return text(record.textAt + record.idBytes + record.pathBytes, record.nameBytes);
}

std::optional<qint64> FileRecords::modifiedMilliseconds(qsizetype index) const {
    const Record &record = records_[size_t(index)];
    if (!(record.flags & hasModifiedFlag)) return std::nullopt;
    return record.modifiedMilliseconds;
}

bool FileRecords::keepsOtherFiles(qsizetype index) const {
    const quint8 flags = records_[size_t(index)].flags;
    // The same rule as ReceivedFile::keepsOtherFiles, read from the flags alone.
    return (flags & hasShaFlag) && !(flags & verifyByMetadataFlag);
}

qsizetype FileRecords::completedCount() const {
    return qsizetype(std::count_if(records_.cbegin(), records_.cend(),
                                   [](const Record &record) { return record.flags & completedFlag; }));
}

void FileRecords::changePaths(const std::function<QString(const QString &)> &change) {
    QByteArray texts;
    texts.reserve(texts_.size());
    for (qsizetype i = 0; i < size(); ++i) {
        ReceivedFile file = at(i);
        // Checked before the change: an offered path equal to the old path follows the new one,
        // keeping the offered-is-path flag; any other goes through change itself.
        const bool offeredWasPath = file.offeredPath == file.relativePath;
        file.relativePath = change(file.relativePath);
        if (offeredWasPath) {
            file.offeredPath = file.offeredPath.isEmpty() ? QString() : file.relativePath;
        } else {
            file.offeredPath = change(file.offeredPath);
        }
        // Only records before i have been rewritten, so at(i) still reads record i from the old
        // block.
        records_[size_t(i)] = recordOf(file, texts);
    }
    // Texts that set left unused are not copied, so the block shrinks to what the records use.
    texts_ = std::move(texts);
}

qint64 FileRecords::heldBytes() const {
    // A side entry: its node in the hash, and a hash state or a text.
    constexpr qint64 sideEntry = 64 + 256;
    return qint64(records_.capacity() * sizeof(Record)) + texts_.capacity() +
           qint64(refusals_.size() + partHashes_.size()) * sideEntry;
}

// A fixed seed gives the same value for a path on every call, which the sort and the lookups both
// rely on.
quint64 pathHash(QStringView path) { return quint64(qHash(path, 0x5eed)); }

PathSet::PathSet(const FileRecords &records) : records_(&records) {
    byHash_.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) byHash_.emplace_back(pathHash(records.relativePath(i)), i);
    std::sort(byHash_.begin(), byHash_.end());
}

bool PathSet::contains(const QString &path) const {
    // Names chosen since are checked first, by their full text.
    if (added_.contains(path)) return true;
    const quint64 hash = pathHash(path);
    // Index -1 sorts before any real index, so lower_bound finds the first pair with this hash;
    // paths sharing it are then compared in full.
    auto it = std::lower_bound(byHash_.cbegin(), byHash_.cend(), std::pair<quint64, qsizetype>(hash, -1));
    for (; it != byHash_.cend() && it->first == hash; ++it) {
        // The left-out file's own path does not count as taken.
        if (it->second != leftOut_ && records_->relativePath(it->second) == path) return true;
    }
    return false;
}

} // namespace quaylet::detail
