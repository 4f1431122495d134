// Harness: one folder Sync profile run headless by the home controllers, with
// real preferences, the real uploader and the real device calls, against one
// receiver; for end-to-end tests and benchmarks.
//
//   syncer --identity JSON|@file --folder DIR --state DIR [--profile ID]
//          [--name SENDER] [--time-speed N] [--hold-prefix-batch N] [--quiet]
//
// The profile is stored under "sync_configs" the first time; every start
// restores the stored profiles and runs them as the application's start-up
// does, so a run cut by a kill resumes from its checkpoint. SIGTERM and SIGINT
// end it as closing the window would: the checkpoint is stored as stopped.
//
// --time-speed makes the home's clock run N times faster than the wall, so
// retry waits and the checkpoint's once-a-second rule shrink alike.
// --hold-prefix-batch holds, forever, the Nth verification request (from 1)
// made after the run switched to verifying the files before its resume point,
// once every checkpoint saved before it is in the store: a point where a test
// ends it.
//
// Lines on stdout (each flushed):
//   verify <count> <firstKey>               before each verification request
//   upload <key>                            each upload attempt of a file
//   progress <key> <sent> <size>            files of 1 MiB or more: the first
//                                           report of an attempt, then each MiB
//   delivered <key>                         the receiver confirmed the file
//   checkpoint <state> <nextOffset> <verifyingPrefix 0|1> <verificationOffset> <confirmed>
//                                           once each checkpoint is in the store
//   note <text>, popup <message>: <error>
//   ended <row status> <checkpoint state> <confirmed>
//   checkpoint_writes <count> <milliseconds> <store milliseconds> <store thread milliseconds>
//                                           (the time the saves held the event loop,
//                                           encoding and store, then the store's part
//                                           of it, then the store's own writing)
//   run_ms <milliseconds>
//   longest_loop_stall_ms <milliseconds> <after the source milliseconds>
//                                           the longest the event loop went without
//                                           turning during the run, then the same
//                                           from the start of the run's first save
//                                           on (once the source is read)
// Exit status 0 when the row ended complete, 1 otherwise, 2 on bad arguments.
#include "app/home/home_controllers.h"
#include "app/home/home_services_io.h"
#include "app/home/home_state.h"
#include "app/home/startup_controller.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/sync_checkpoint.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/tools/identity_argument.h"
#include "platform/preferences.h"
#include "platform/when_finished.h"
#include "platform/termination_signals.h"
#include "tests/tools/headless_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <deque>

using namespace quaylet;

namespace {

struct Options {
    std::optional<QrPeer> peer;
    QString folder;
    QString stateDir;
    QString profileId = QStringLiteral("harness-profile");
    QString senderName = QStringLiteral("Sync harness");
    double timeSpeed = 1;
    int holdPrefixBatch = 0;
    bool quiet = false;
};

void say(const QString &line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void usage(const QString &problem) {
    std::fprintf(stderr, "syncer: %s\n", qPrintable(problem));
    std::fprintf(stderr, "usage: syncer --identity JSON|@file --folder DIR --state DIR [--profile ID]\n"
                         "              [--name SENDER] [--time-speed N] [--hold-prefix-batch N] [--quiet]\n");
    std::exit(2);
}

Options parseArguments(const QStringList &arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) usage(argument + QStringLiteral(" needs a value"));
            return arguments[++i];
        };
        if (argument == QLatin1String("--identity")) {
            try {
                options.peer = identityArgument(value());
            } catch (const platform::QuayletError &error) {
                usage(error.message());
            }
        } else if (argument == QLatin1String("--folder")) {
            options.folder = QDir(value()).absolutePath();
        } else if (argument == QLatin1String("--state")) {
            options.stateDir = value();
        } else if (argument == QLatin1String("--profile")) {
            options.profileId = value();
        } else if (argument == QLatin1String("--name")) {
            options.senderName = value();
        } else if (argument == QLatin1String("--time-speed")) {
            options.timeSpeed = value().toDouble();
            if (options.timeSpeed <= 0) usage(QStringLiteral("--time-speed must be above 0"));
        } else if (argument == QLatin1String("--hold-prefix-batch")) {
            options.holdPrefixBatch = value().toInt();
        } else if (argument == QLatin1String("--quiet")) {
            options.quiet = true;
        } else {
            usage(QStringLiteral("unknown argument ") + argument);
        }
    }
    if (!options.peer) usage(QStringLiteral("--identity is required"));
    if (options.folder.isEmpty() || options.stateDir.isEmpty()) usage(QStringLiteral("--folder and --state are required"));
    return options;
}

// The wall clock, running `speed` times faster: time stamps move and waits
// end that much sooner.
class FastClock final : public platform::Clock {
public:
    explicit FastClock(double speed) : speed_(speed), start_(platform::systemClock().microsecondsSinceEpoch()) {
        wall_.start();
    }
    qint64 microsecondsSinceEpoch() const override { return start_ + qint64(double(wall_.nsecsElapsed()) / 1000.0 * speed_); }
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override {
        return platform::systemClock().delay(scaled(duration));
    }
    std::shared_ptr<platform::TimerHandle> schedule(std::chrono::milliseconds duration, std::function<void()> callback,
                                                    bool repeating) override {
        return platform::systemClock().schedule(scaled(duration), std::move(callback), repeating);
    }

private:
    std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const {
        return std::chrono::milliseconds(qint64(double(duration.count()) / speed_));
    }
    double speed_;
    qint64 start_;
    QElapsedTimer wall_;
};

// The longest gap between turns of the event loop while it runs: a timer that
// should fire every tick notes how late each firing came.
class LoopStallWatch {
public:
    LoopStallWatch() {
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(tick);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { note(); });
    }
    void start() {
        clock_.start();
        ticks_.start();
    }
    void stop() {
        note();
        ticks_.stop();
    }
    // From now on the longest gap is also kept apart, counted from here when
    // the turn under way began before.
    void mark() { markedAt_ = clock_.nsecsElapsed(); }
    // Beyond the tick itself.
    double longestStallMs() const { return beyondTick(longestNanos_); }
    double longestStallSinceMarkMs() const { return beyondTick(longestSinceMarkNanos_); }

private:
    void note() {
        const qint64 now = clock_.nsecsElapsed();
        longestNanos_ = std::max(longestNanos_, now - lastTick_);
        if (markedAt_) longestSinceMarkNanos_ = std::max(longestSinceMarkNanos_, now - std::max(lastTick_, *markedAt_));
        lastTick_ = now;
    }
    static double beyondTick(qint64 nanos) { return std::max(0.0, double(nanos) / 1e6 - double(tick.count())); }

    static constexpr std::chrono::milliseconds tick{2};
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 lastTick_ = 0;
    qint64 longestNanos_ = 0;
    std::optional<qint64> markedAt_;
    qint64 longestSinceMarkNanos_ = 0;
};

// Preferences that report every checkpoint write once it is in the store,
// and time the run's part of the saves and the store's.
class ReportingPreferences final : public platform::Preferences {
public:
    // `watch`: read every checkpoint written (for its lines and prefixVerifying).
    ReportingPreferences(platform::Preferences &inner, QString checkpointKey, bool watch)
        : inner_(inner), checkpointKey_(std::move(checkpointKey)), watch_(watch) {}
    std::optional<QString> getString(const QString &key) const override { return inner_.getString(key); }
    std::optional<bool> getBool(const QString &key) const override { return inner_.getBool(key); }
    std::optional<QStringList> getStringList(const QString &key) const override { return inner_.getStringList(key); }
    bool containsKey(const QString &key) const override { return inner_.containsKey(key); }
    QStringList keys() const override { return inner_.keys(); }
    void setString(const QString &key, const QString &value) override { inner_.setString(key, value); }
    void setBool(const QString &key, bool value) override { inner_.setBool(key, value); }
    void setStringList(const QString &key, const QStringList &value) override { inner_.setStringList(key, value); }
    void remove(const QString &key) override { inner_.remove(key); }
    void setStringDurably(const QString &key, const QString &value) override { inner_.setStringDurably(key, value); }
    QFuture<qint64> removeQueued(const QString &key) override { return inner_.removeQueued(key); }
    QFuture<qint64> setStringQueued(const QString &key, const QString &value) override {
        if (key != checkpointKey_) return inner_.setStringQueued(key, value);
        if (checkpointWrites == 0 && firstCheckpoint) firstCheckpoint();
        QElapsedTimer timer;
        timer.start();
        QFuture<qint64> writing = inner_.setStringQueued(key, value);
        checkpointNanos += timer.nsecsElapsed();
        ++checkpointWrites;
        QString line;
        if (watch_) {
            const SyncCheckpoint c = SyncCheckpoint::fromStoredText(value);
            prefixVerifying = c.verifyingPrefix;
            line = QStringLiteral("checkpoint %1 %2 %3 %4 %5")
                       .arg(c.state)
                       .arg(c.nextOffset)
                       .arg(c.verifyingPrefix ? 1 : 0)
                       .arg(c.verificationOffset)
                       .arg(c.confirmedFiles.size());
        }
        writes_.push_back({writing, line});
        platform::whenFinished(writing, &context_, [this](const QFuture<qint64> &) { reportWritten(false); });
        return writing;
    }

    // Reports, in order, the checkpoints written so far; with `waiting`, every
    // one handed over, waiting for the store.
    void reportWritten(bool waiting) {
        while (!writes_.empty() && (waiting || writes_.front().writing.isFinished())) {
            Write write = std::move(writes_.front());
            writes_.pop_front();
            try {
                storeThreadMicros += write.writing.result();
            } catch (const std::exception &) {
                continue; // the run reports it
            }
            if (!write.line.isEmpty()) say(write.line);
        }
    }

    // Told of the run's first save, which comes once the source is read.
    std::function<void()> firstCheckpoint;
    int checkpointWrites = 0;
    qint64 checkpointNanos = 0;   // in the store's calls, on the event loop
    qint64 storeThreadMicros = 0; // in the store's own writing
    // The last checkpoint handed over had the run verifying before its resume point.
    bool prefixVerifying = false;

private:
    struct Write {
        QFuture<qint64> writing;
        QString line;
    };
    platform::Preferences &inner_;
    QString checkpointKey_;
    bool watch_;
    std::deque<Write> writes_;
    QObject context_;
};

QString keyOf(const UploadFile &file) { return file.relativePath.value_or(file.fileName); }

// The real uploader, reporting attempts, large files' progress and confirmations.
class ReportingUploader final : public HomeUploader {
public:
    ReportingUploader(std::shared_ptr<HomeUploader> inner, bool quiet) : inner_(std::move(inner)), quiet_(quiet) {}
    QCoro::Task<QStringList> sha256(QList<UploadFile> files) override { return inner_->sha256(std::move(files)); }
    QCoro::Task<QStringList> uploadFiles(QList<UploadFile> files, QString senderName, UploadProgressCallback onProgress,
                                         QrPeer peer, bool verifyChecksum, UploadDeliveredCallback onDelivered) override {
        const bool quiet = quiet_;
        if (!quiet) {
            for (const UploadFile &file : files) say(QStringLiteral("upload ") + keyOf(file));
        }
        // A sync run sends one file per call.
        const QString key = files.size() == 1 ? keyOf(files.first()) : QString();
        auto lastMib = std::make_shared<std::optional<qint64>>();
        UploadProgressCallback reporting = [onProgress, lastMib, quiet, key](const UploadProgress &p) {
            constexpr qint64 mib = 1 << 20;
            if (!quiet && p.fileSize >= mib) {
                const qint64 at = p.fileSent / mib;
                if (*lastMib != at) {
                    *lastMib = at;
                    say(QStringLiteral("progress %1 %2 %3").arg(key.isEmpty() ? p.fileName : key).arg(p.fileSent).arg(p.fileSize));
                }
            }
            if (onProgress) onProgress(p);
        };
        UploadDeliveredCallback delivered = [onDelivered, quiet](const UploadFile &file) {
            if (!quiet) say(QStringLiteral("delivered ") + keyOf(file));
            if (onDelivered) onDelivered(file);
        };
        return inner_->uploadFiles(std::move(files), std::move(senderName), std::move(reporting), std::move(peer),
                                   verifyChecksum, std::move(delivered));
    }

private:
    std::shared_ptr<HomeUploader> inner_;
    bool quiet_;
};

// The real device calls, reporting each verification; one can be held.
class ReportingSyncPeers final : public SyncPeerCalls {
public:
    ReportingSyncPeers(std::shared_ptr<SyncPeerCalls> inner, ReportingPreferences &checkpoints, int holdPrefixBatch,
                       bool quiet)
        : inner_(std::move(inner)), checkpoints_(checkpoints), holdPrefixBatch_(holdPrefixBatch), quiet_(quiet) {}
    QCoro::Task<qint64> syncMetadataVersion(QrPeer peer) override { return inner_->syncMetadataVersion(std::move(peer)); }
    QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<UploadFile> files, QString folderName, QrPeer peer) override {
        const QString first = files.isEmpty() ? QString() : keyOf(files.first());
        if (!quiet_) say(QStringLiteral("verify %1 %2").arg(files.size()).arg(first));
        if (holdPrefixBatch_ > 0 && checkpoints_.prefixVerifying && ++prefixBatches_ == holdPrefixBatch_) {
            // Held, the run has stored all it saved before.
            checkpoints_.reportWritten(true);
            if (!quiet_) say(QStringLiteral("holding"));
            return holdForever();
        }
        return inner_->verifyReceivedSyncFiles(std::move(files), std::move(folderName), std::move(peer));
    }

private:
    static QCoro::Task<QStringList> holdForever() {
        const platform::VoidCompleter never;
        co_await never;
        co_return QStringList();
    }
    std::shared_ptr<SyncPeerCalls> inner_;
    ReportingPreferences &checkpoints_;
    int holdPrefixBatch_;
    int prefixBatches_ = 0;
    bool quiet_;
};

class PrintingDialogs final : public HomeDialogs {
public:
    PrintingDialogs() : english_(lookupAppLocalizations(QStringLiteral("en"))) {}
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message, std::optional<QString>) override {
        say(QStringLiteral("popup ") + message + QStringLiteral(": ") + platform::describeError(error));
        co_return;
    }
    void showNote(const QString &text) override { say(QStringLiteral("note ") + text); }
    const AppLocalizations &localizations() const override { return *english_; }
    QCoro::Task<void> openLegalPage() override { co_return; }

private:
    std::unique_ptr<AppLocalizations> english_;
};

QString statusName(TransferStatus status) {
    switch (status) {
    case TransferStatus::queued: return QStringLiteral("queued");
    case TransferStatus::transferring: return QStringLiteral("transferring");
    case TransferStatus::complete: return QStringLiteral("complete");
    case TransferStatus::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("unknown");
}

struct Harness {
    explicit Harness(const Options &o)
        : options(o), store(QDir(o.stateDir).filePath(QStringLiteral("syncer-preferences.sqlite"))),
          preferences(store, SyncCheckpoint::key(o.profileId), !o.quiet || o.holdPrefixBatch > 0), clock(o.timeSpeed) {}

    Options options;
    platform::SqlitePreferences store;
    ReportingPreferences preferences;
    FastClock clock;
    detail::HomeControllers home;
    double checkpointSaveMicros = 0; // on the wall clock
    bool disposed = false;

    void dispose() {
        if (disposed || !home.startup) return;
        disposed = true;
        home.startup->dispose();
    }
};

QCoro::Task<int> run(Harness *h) {
    const Options &options = h->options;
    TransferContext context;
    context.preferences = &h->preferences;
    context.clock = &platform::systemClock();

    HomeServices services;
    services.transfer = nullptr;
    services.advertiser = std::make_shared<tools::SilentAdvertiser>();
    services.dialogs = std::make_shared<PrintingDialogs>();
    services.peerNetwork = std::make_shared<tools::NoNetwork>();
    services.preferences = &h->preferences;
    services.clock = &h->clock;
    services.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    services.uploader = std::make_shared<ReportingUploader>(std::make_shared<ContextUploader>(context), options.quiet);
    services.syncPeers = std::make_shared<ReportingSyncPeers>(std::make_shared<ContextSyncPeerCalls>(context),
                                                              h->preferences, options.holdPrefixBatch, options.quiet);
    services.syncFolders = std::make_shared<WorkerSyncFolderReader>();
    h->home = detail::HomeControllers::make(std::move(services));
    h->home.sync->links.checkpointSaved = [h](qint64 micros) {
        h->checkpointSaveMicros += double(micros) / h->options.timeSpeed;
    };
    auto state = h->home.state;
    state->update([&options](HomeFields &f) {
        f.peers = {*options.peer};
        f.deviceName = options.senderName;
    });

    // The profile is stored once; later starts find it as the application does.
    if (!h->store.containsKey(QStringLiteral("sync_configs"))) {
        const SyncConfig profile{options.profileId, SyncSource::folder, options.peer->deviceId(), options.folder};
        h->store.setString(QStringLiteral("sync_configs"),
                           QString::fromStdString(nlohmann::ordered_json::array({profile.toJson()}).dump()));
    }
    QElapsedTimer running;
    LoopStallWatch stalls;
    h->preferences.firstCheckpoint = [&stalls] { stalls.mark(); };
    running.start();
    stalls.start();
    co_await h->home.sync->loadSyncConfigs();
    co_await h->home.sync->startSavedSyncs();
    stalls.stop();
    const double runMs = double(running.nsecsElapsed()) / 1e6;

    const SyncCheckpoint checkpoint = SyncCheckpoint::load(h->store, options.profileId);
    TransferStatus status = TransferStatus::queued;
    for (const auto &row : state->fields().transfers) {
        if (row->syncProfileId == options.profileId) status = row->status;
    }
    say(QStringLiteral("ended %1 %2 %3").arg(statusName(status), checkpoint.state).arg(checkpoint.confirmedFiles.size()));
    h->preferences.reportWritten(true);
    say(QStringLiteral("checkpoint_writes %1 %2 %3 %4")
            .arg(h->preferences.checkpointWrites)
            .arg(QString::number(h->checkpointSaveMicros / 1e3, 'f', 1))
            .arg(QString::number(double(h->preferences.checkpointNanos) / 1e6, 'f', 1))
            .arg(QString::number(double(h->preferences.storeThreadMicros) / 1e3, 'f', 1)));
    say(QStringLiteral("run_ms %1").arg(QString::number(runMs, 'f', 1)));
    say(QStringLiteral("longest_loop_stall_ms %1 %2")
            .arg(QString::number(stalls.longestStallMs(), 'f', 1))
            .arg(QString::number(stalls.longestStallSinceMarkMs(), 'f', 1)));
    co_return status == TransferStatus::complete ? 0 : 1;
}

QCoro::Task<void> runAndQuit(Harness *h) {
    const int code = co_await run(h);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseArguments(app.arguments());
    QDir().mkpath(options.stateDir);
    Harness harness(options);
    // Asked to end, the run stores its checkpoint as stopped, as when the
    // window closes.
    platform::TerminationSignals termination([&harness](int) {
        harness.dispose();
        harness.preferences.reportWritten(true);
        say(QStringLiteral("terminated"));
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(0, &app, [&harness] { runAndQuit(&harness); });
    const int code = app.exec();
    harness.dispose();
    return code;
}
