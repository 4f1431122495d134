// Carrying the received folder's content into a newly chosen folder (declared
// in received_files.h and receipt_carry.h). The entries are handled on a
// worker: a rename is cheap, but a folder on another drive means copying
// everything.
//
// The end of the application can cut a copy anywhere, so no file takes its
// name in the new folder before all its bytes are there and on the disk: each
// is written to one hidden file of the new folder, flushed, and only then
// renamed into place. Before an entry's copy begins, a hidden journal in the
// new folder records the name the entry takes there, so the carry that
// finishes a cut one knows that entry as its own and goes on into it rather
// than putting a second copy beside it. The original goes only once the whole
// entry is on the new disk.
#include "app/transfer/receipt_carry.h"

#include "app/transfer/file_descriptor.h"
#include "app/transfer/received_files_walk.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quaylet::detail {
namespace {

constexpr size_t copyBufferBytes = 1024 * 1024;

// A failed step of a copy; caught per entry, never leaves the worker.
struct CopyFailed {};

void check(bool ok) {
    if (!ok) throw CopyFailed{};
}

std::string native(const QString &path) { return QFile::encodeName(path).toStdString(); }

bool writeAll(int fd, const char *bytes, size_t size) {
    for (size_t written = 0; written < size;) {
        const ssize_t put = ::write(fd, bytes + written, size - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        written += size_t(put);
    }
    return true;
}

std::vector<std::string> childrenOf(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    check(dir != nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

void keepTimes(const std::string &path, const struct stat &source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    check(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// Deletes a file, link or folder tree without following links. False when
// something of it stays.
bool removeEntry(const std::string &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISDIR(status.st_mode)) return ::unlink(path.c_str()) == 0;
    bool removed = true;
    try {
        for (const std::string &name : childrenOf(path)) removed = removeEntry(path + '/' + name) && removed;
    } catch (const CopyFailed &) {
        return false;
    }
    return removed && ::rmdir(path.c_str()) == 0;
}

std::string textAt(const nlohmann::json &line, const char *key) {
    const auto found = line.find(key);
    return found != line.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool isCarryBookkeeping(const QString &name) {
    return name == QLatin1String(carryJournalName) || name == QLatin1String(carryCopyName);
}

// The journal of a carry across file systems: a first line naming the old
// folder, then a line for each entry whose copy began, naming the entry and
// the name it takes in the new folder, each flushed before that copy begins.
// Only a last line can be cut short, and its entry had made nothing yet.
class CarryJournal {
public:
    CarryJournal(const QString &newFolder, const QString &oldFolder)
        : folder_(native(newFolder)), path_(folder_ + '/' + carryJournalName), copying_(folder_ + '/' + carryCopyName),
          from_(oldFolder.toStdString()) {}

    const std::string &copyingPath() const { return copying_; }

    // Takes up the journal that a cut carry from the same old folder left,
    // and removes the file it was copying. A journal of any other carry is
    // one that nothing will finish, and goes.
    void resume() {
        FileDescriptor file(::open(path_.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!file.isOpen()) return;
        active_ = true;
        ::unlink(copying_.c_str());
        std::string text;
        std::vector<char> buffer(64 * 1024);
        for (ssize_t got; (got = ::read(file.get(), buffer.data(), buffer.size())) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return; // unreadable: no entry is taken as begun, and the journal is written anew
            text.append(buffer.data(), size_t(got));
        }
        size_t kept = 0;
        bool ours = false;
        for (size_t end; (end = text.find('\n', kept)) != std::string::npos; kept = end + 1) {
            const auto line = nlohmann::json::parse(text.begin() + std::ptrdiff_t(kept), text.begin() + std::ptrdiff_t(end),
                                                    nullptr, false);
            if (!line.is_object()) break;
            if (kept == 0) {
                ours = textAt(line, "from") == from_;
                if (!ours) break;
                continue;
            }
            const std::string entry = textAt(line, "entry");
            const std::string to = textAt(line, "to");
            if (entry.empty() || to.empty()) break;
            targets_.insert(QString::fromStdString(entry), QString::fromStdString(to));
        }
        if (!ours) {
            targets_.clear();
            ::unlink(path_.c_str());
            return;
        }
        // Lines go on after the last whole one.
        if (::ftruncate(file.get(), off_t(kept)) == 0) file_ = std::move(file);
        else broken_ = true;
    }

    std::optional<QString> targetOf(const QString &name) const {
        const auto found = targets_.constFind(name);
        if (found == targets_.cend()) return std::nullopt;
        return *found;
    }

    // Records that `name` is copied to `target` and puts the record on the
    // disk; false when it cannot, and then no further copy may begin.
    bool record(const QString &name, const QString &target) {
        if (broken_) return false;
        if (!file_.isOpen()) {
            file_ = FileDescriptor(
                ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
            active_ = active_ || file_.isOpen();
            broken_ = !file_.isOpen() || !append({{"from", from_}}) || !syncFolder(folder_);
        }
        broken_ = broken_ || !append({{"entry", name.toStdString()}, {"to", target.toStdString()}});
        if (broken_) return false;
        targets_.insert(name, target);
        return true;
    }

    // The carry ended: no entry is left half copied.
    void finish() {
        file_.reset();
        if (!active_) return;
        ::unlink(copying_.c_str());
        ::unlink(path_.c_str());
    }

private:
    bool append(const nlohmann::ordered_json &line) {
        const std::string text = line.dump() + '\n';
        return writeAll(file_.get(), text.data(), text.size()) && ::fdatasync(file_.get()) == 0;
    }

    std::string folder_;
    std::string path_;
    std::string copying_;
    std::string from_;
    QHash<QString, QString> targets_;
    FileDescriptor file_;
    bool active_ = false; // a journal of this carry is on the disk
    bool broken_ = false;
};

// Copies entries into the new folder's file system. A fresh entry goes to a
// name that must be free; an entry that a cut carry began is gone on with:
// what it holds whole already stays, the rest is copied over it.
class CrossCopy {
public:
    CrossCopy(CopyBytes copyBytes, std::string copying) : copyBytes_(std::move(copyBytes)), copying_(std::move(copying)) {}

    // Copies a file, link or whole folder to `to`. What this copy puts in
    // place is added to `made` (a folder it makes stands for all inside it),
    // to be removed should the copy fail: its originals are all still there.
    void entry(const std::string &from, const std::string &to, bool fresh, std::vector<std::string> *made) {
        struct stat status {};
        check(::lstat(from.c_str(), &status) == 0);
        if (S_ISREG(status.st_mode)) file(from, to, status, fresh, made);
        else if (S_ISLNK(status.st_mode)) link(from, to, status, fresh, made);
        else if (S_ISDIR(status.st_mode)) folder(from, to, status, fresh, made);
        else throw CopyFailed{}; // pipes, sockets and devices do not belong here
    }

    void dropCopying() const { ::unlink(copying_.c_str()); }

private:
    // Only a whole copy ever takes a name, so one with the original's size
    // and time is that file carried before the cut.
    static bool isCarried(const std::string &to, const struct stat &source) {
        struct stat there {};
        return ::lstat(to.c_str(), &there) == 0 && S_ISREG(there.st_mode) && there.st_size == source.st_size &&
               there.st_mtim.tv_sec == source.st_mtim.tv_sec && there.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
    }

    void file(const std::string &from, const std::string &to, const struct stat &source, bool fresh,
              std::vector<std::string> *made) {
        if (!fresh && isCarried(to, source)) return;
        const FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        check(in.isOpen());
        dropCopying();
        FileDescriptor out(::open(copying_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  source.st_mode & 07777));
        check(out.isOpen());
        check(copyBytes_(in.get(), out.get()));
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        check(::futimens(out.get(), times) == 0);
        // Its bytes are on the disk before its name says it is there.
        check(::fdatasync(out.get()) == 0);
        check(out.close());
        if (fresh) {
            check(renameWithoutReplacing(QFile::decodeName(copying_.c_str()), QFile::decodeName(to.c_str())) == 0);
        } else {
            check(::rename(copying_.c_str(), to.c_str()) == 0);
        }
        if (made) made->push_back(to);
    }

    void link(const std::string &from, const std::string &to, const struct stat &source, bool fresh,
              std::vector<std::string> *made) {
        std::vector<char> target(size_t(source.st_size) + 1);
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        check(length >= 0 && size_t(length) < target.size());
        struct stat there {};
        if (!fresh && ::lstat(to.c_str(), &there) == 0) check(S_ISLNK(there.st_mode) && ::unlink(to.c_str()) == 0);
        check(::symlink(std::string(target.data(), size_t(length)).c_str(), to.c_str()) == 0);
        if (made) made->push_back(to);
        keepTimes(to, source);
    }

    void folder(const std::string &from, const std::string &to, const struct stat &source, bool fresh,
                std::vector<std::string> *made) {
        std::vector<std::string> *madeInside = nullptr;
        if (::mkdir(to.c_str(), (source.st_mode & 07777) | S_IRWXU) == 0) {
            if (made) made->push_back(to);
        } else {
            struct stat there {};
            check(!fresh && errno == EEXIST && ::lstat(to.c_str(), &there) == 0 && S_ISDIR(there.st_mode));
            // The cut may have come after its mode was set at the end.
            check(::chmod(to.c_str(), (there.st_mode & 07777) | S_IRWXU) == 0);
            madeInside = made;
        }
        for (const std::string &name : childrenOf(from)) entry(from + '/' + name, to + '/' + name, fresh, madeInside);
        check(::chmod(to.c_str(), source.st_mode & 07777) == 0);
        keepTimes(to, source); // last: making the children touched it
    }

    CopyBytes copyBytes_;
    std::string copying_;
};

// Copies one entry into the other file system, makes the copy durable, then
// deletes the original. False when the entry stays in the old folder.
bool copyAcross(CrossCopy &copy, const QString &from, const QString &to, bool fresh, const QString &newFolder) {
    const std::string source = native(from);
    const std::string target = native(to);
    std::vector<std::string> made;
    try {
        copy.entry(source, target, fresh, &made);
        const FileDescriptor folder(::open(native(newFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        check(folder.isOpen() && ::syncfs(folder.get()) == 0);
    } catch (const CopyFailed &) {
        // No half copy is left beside the original. What a cut carry put in
        // a resumed entry stays: it may have been removing the originals.
        copy.dropCopying();
        for (auto path = made.crbegin(); path != made.crend(); ++path) removeEntry(*path);
        return false;
    }
    return removeEntry(source);
}

bool isSameFolder(const QString &a, const QString &b) {
    if (a == b) return true;
    struct stat first {}, second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

struct CarryOutcome {
    CarryResult result;
    QString error; // the old folder could not be read
};

CarryOutcome carryEntries(QString oldFolder, QString newFolder, CopyBytes copyBytes) {
    CarryOutcome outcome;
    CarryJournal journal(newFolder, oldFolder);
    journal.resume();
    // A cut carry may have moved everything but not yet said so.
    if (!QFileInfo(oldFolder).isDir()) {
        journal.finish();
        return outcome;
    }
    const EntriesResult entries = directEntries(oldFolder);
    if (!entries.error.isEmpty()) {
        outcome.error = entries.error; // the journal stays for the next try
        return outcome;
    }
    CrossCopy copy(std::move(copyBytes), journal.copyingPath());
    for (const QString &name : entries.names) {
        const QString from = oldFolder + QLatin1Char('/') + name;
        // Left by a cut carry into the old folder that nothing will finish.
        if (isCarryBookkeeping(name)) {
            removeEntry(native(from));
            continue;
        }
        if (isSameFolder(from, newFolder)) continue; // the new folder was made inside the old one
        bool moved = false;
        try {
            if (const std::optional<QString> begun = journal.targetOf(name)) {
                moved = copyAcross(copy, from, newFolder + QLatin1Char('/') + *begun, false, newFolder);
            } else {
                const QString target = freeNameIn(newFolder, name);
                const QString to = newFolder + QLatin1Char('/') + target;
                const int error = renameWithoutReplacing(from, to);
                moved = error == 0 ||
                        (error == EXDEV && journal.record(name, target) && copyAcross(copy, from, to, true, newFolder));
            }
        } catch (const platform::FileSystemError &) {
            // No free name: the entry stays.
        }
        if (!moved) ++outcome.result.left;
    }
    journal.finish();
    ::rmdir(QFile::encodeName(oldFolder).constData()); // only succeeds when everything moved
    return outcome;
}

} // namespace

bool syncFolder(const std::string &folder) {
    const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return opened.isOpen() && ::fsync(opened.get()) == 0;
}

bool copyAllBytes(int from, int to) {
    std::vector<char> buffer(copyBufferBytes);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(to, buffer.data(), size_t(got))) return false;
    }
}

QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder, CopyBytes copyBytes) {
    // Through a link the two may be one folder, whose entries would each be
    // renamed into itself under a numbered name.
    if (isSameFolder(oldFolder, newFolder)) co_return CarryResult{};
    const bool oldExists = QFileInfo(oldFolder).isDir();
    // With the old folder gone, only the journal of a cut carry may be left.
    if (!oldExists && !QFileInfo(newFolder).isDir()) co_return CarryResult{};
    if (oldExists && !QDir().mkpath(newFolder)) {
        throw platform::FileSystemError(QStringLiteral("Cannot create the folder %1").arg(newFolder), newFolder);
    }
    const CarryOutcome outcome = co_await QtConcurrent::run(carryEntries, oldFolder, newFolder, std::move(copyBytes));
    if (!outcome.error.isEmpty()) throw platform::FileSystemError(outcome.error, oldFolder);
    co_return outcome.result;
}

} // namespace quaylet::detail

namespace quaylet {

QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder) {
    return detail::carryReceipts(std::move(oldFolder), std::move(newFolder), detail::copyAllBytes);
}

} // namespace quaylet
