#pragma once

#include "app/transfer/upload_sessions.h"
#include "platform/file_hash.h"

#include <QString>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

// The hasher of a session's in-order restore, hashing ahead of it the files
// that its ordinary sends' records may already hold at their own names, a few
// at a time, so that opening a session of thousands of held files does not
// wait for each hash in turn. A hash asked for a file hashed ahead is taken
// from there while the file is still the one that was hashed (the same
// device, inode, size, modification and change times); anything else is
// hashed as asked. Which name each file gets stays with the restore alone.
class HashLookAhead : public platform::FileHasher {
public:
    // `files` in the order the restore takes them, as they were offered: the
    // restore changes only those behind its place, which are not read again.
    HashLookAhead(const FileRecords &files, QString root, platform::FileHasher &inner);
    ~HashLookAhead() override;
    HashLookAhead(const HashLookAhead &) = delete;
    HashLookAhead &operator=(const HashLookAhead &) = delete;

    // The restore is at files[next]: what is behind it is let go, and hashes
    // are started for the files after it, up to the window.
    void reach(size_t next);

    QCoro::Task<platform::Sha256Stream> hashPrefix(int fd, qint64 length, QString path) override;

    // Hashes running at most, and files past the restore's place looked at.
    static constexpr int maxRunning = 4;
    static constexpr size_t window = 256;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quaylet::detail
