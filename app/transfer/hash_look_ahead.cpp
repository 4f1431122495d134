#include "app/transfer/hash_look_ahead.h"

#include "app/transfer/received_files_tree.h"
#include "platform/async.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace quaylet::detail {

namespace {

// What tells one file from another, or from itself after a change.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<Identity> of(int fd) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return std::nullopt;
        return Identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }
    bool operator==(const Identity &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A file hashed, or being hashed, ahead of the restore.
struct Ahead {
    size_t index = 0; // of its record
    qint64 length = 0;
    Identity identity;
    platform::Completer<platform::Sha256Stream> hashed;
};

} // namespace

struct HashLookAhead::State {
    struct Target {
        QString relativePath;
        qint64 size = 0;
    };
    const FileRecords *files = nullptr; // read only while the restore runs: not once closed
    ReceivedTree tree;                           // its own, so the restore's stays where the restore is
    platform::FileHasher *inner = nullptr;
    size_t reached = 0; // the restore's place
    size_t next = 0;    // the next record to look at
    int running = 0;
    bool closed = false;
    QHash<QString, std::shared_ptr<Ahead>> byPath;
    std::deque<std::pair<size_t, QString>> inOrder; // the paths of byPath by index
    // The folder last found missing: the files after it in the same one (a
    // first send's, most often) are not looked for one by one.
    std::optional<QString> missingFolder;

    explicit State(QString root) : tree(std::move(root)) {}

    static void fill(const std::shared_ptr<State> &state) {
        while (!state->closed && state->running < maxRunning && state->next < size_t(state->files->size()) &&
               state->next < state->reached + window) {
            const size_t index = state->next++;
            // Only an ordinary send's file is looked for by its hash before
            // anything else; chooseTarget tries its offered path first.
            if (state->files->keepsOtherFiles(qsizetype(index))) start(state, index);
        }
    }

    static void start(const std::shared_ptr<State> &state, size_t index) {
        const Target target{state->files->relativePath(qsizetype(index)), state->files->sizeBytes(qsizetype(index))};
        const QString folder = target.relativePath.left(std::max<qsizetype>(0, target.relativePath.lastIndexOf(QLatin1Char('/'))));
        if (state->missingFolder == folder) return;
        try {
            const ReceivedEntry at = state->tree.locate(target.relativePath);
            if (!at.folderExists()) {
                state->missingFolder = folder;
                return;
            }
            const QString path = at.folderPath + QLatin1Char('/') + at.name;
            if (state->byPath.contains(path)) return;
            FileDescriptor file = openRegularFile(at, at.name, O_RDONLY);
            if (!file.isOpen()) return;
            const std::optional<Identity> identity = Identity::of(file.get());
            if (!identity || qint64(identity->size) != target.size) return;
            auto ahead = std::make_shared<Ahead>();
            ahead->index = index;
            ahead->length = target.size;
            ahead->identity = *identity;
            state->byPath.insert(path, ahead);
            state->inOrder.emplace_back(index, path);
            ++state->running;
            run(state, std::move(ahead), std::move(file), path);
        } catch (const std::exception &) {
            // A link or a folder that cannot be opened: the restore meets it
            // too and says why.
        }
    }

    static QCoro::Task<void> run(std::shared_ptr<State> state, std::shared_ptr<Ahead> ahead, FileDescriptor file,
                                 QString path) {
        try {
            platform::Sha256Stream hashed = co_await state->inner->hashPrefix(file.get(), ahead->length, path);
            ahead->hashed.complete(std::move(hashed));
        } catch (...) {
            ahead->hashed.fail(std::current_exception());
        }
        file.reset();
        --state->running;
        fill(state);
    }
};

HashLookAhead::HashLookAhead(const FileRecords &files, QString root, platform::FileHasher &inner)
    : state_(std::make_shared<State>(std::move(root))) {
    state_->inner = &inner;
    state_->files = &files;
}

HashLookAhead::~HashLookAhead() {
    // Hashes still running end by themselves; none is started any more.
    state_->closed = true;
    state_->byPath.clear();
    state_->inOrder.clear();
}

void HashLookAhead::reach(size_t next) {
    State &state = *state_;
    state.reached = next;
    while (!state.inOrder.empty() && state.inOrder.front().first < next) {
        const auto found = state.byPath.constFind(state.inOrder.front().second);
        if (found != state.byPath.cend() && (*found)->index < next) state.byPath.erase(found);
        state.inOrder.pop_front();
    }
    State::fill(state_);
}

QCoro::Task<platform::Sha256Stream> HashLookAhead::hashPrefix(int fd, qint64 length, QString path) {
    const std::shared_ptr<State> state = state_;
    std::shared_ptr<Ahead> ahead = state->byPath.take(path);
    if (ahead && ahead->length == length && Identity::of(fd) == ahead->identity) {
        // The caller may close its descriptor once this has returned.
        FileDescriptor own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        try {
            platform::Sha256Stream hashed = co_await ahead->hashed;
            co_return hashed;
        } catch (const std::exception &) {
            // Hashed again as asked: its failure is the one to report.
        }
        if (own.isOpen()) co_return co_await state->inner->hashPrefix(own.get(), length, path);
    }
    co_return co_await state->inner->hashPrefix(fd, length, path);
}

} // namespace quaylet::detail
