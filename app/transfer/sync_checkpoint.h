#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Preferences;
}

namespace quaylet {

// What a sync profile copies; stored and sent by value name.
enum class SyncSource { gallery, folder };

QString syncSourceName(SyncSource source);
std::optional<SyncSource> syncSourceFromName(const QString &name);

// One sync profile: a source kept copied to one paired device.
struct SyncConfig {
    QString id;
    SyncSource source = SyncSource::gallery;
    QString peerId;
    std::optional<QString> folderPath;

    nlohmann::ordered_json toJson() const;
    // A profile, or nothing when the value is not a well-formed profile object.
    static std::optional<SyncConfig> fromJson(const nlohmann::ordered_json &value);
    QString title() const;

    bool operator==(const SyncConfig &) const = default;
};

class SyncCheckpointText;

// The resume state of one profile's run. Times are microseconds since the epoch.
struct SyncCheckpoint {
    std::optional<qint64> startedAt;
    std::optional<qint64> stoppedAt;
    std::optional<QString> currentFile;
    QString state = QStringLiteral("ready");
    qint64 nextOffset = 0;
    qint64 verificationOffset = 0;
    qint64 resumeBoundary = 0;
    bool verifyingPrefix = false;
    // Key of every source file confirmed on the device, with its size, in the
    // order they were confirmed.
    std::vector<std::pair<QString, qint64>> confirmedFiles;
    // The path on the device, under the sender's folder, of each confirmed
    // file that went there under a numbered name, by key: the file keeps it
    // from run to run.
    QHash<QString, QString> numberedNames;

    static QString key(const QString &profileId);

    // Never fails on bad stored data: reading stops quietly at the first field
    // that is malformed, keeping what was read before it.
    static SyncCheckpoint load(const platform::Preferences &preferences, const QString &profileId);
    static SyncCheckpoint fromStoredText(const QString &text);

    // Hands the stored form to the store, which writes only this profile's key,
    // on a thread of its own where it has one, while the caller goes on. The
    // future ends once it is written, with the microseconds the store took for
    // it apart from this call, or fails with the store's FileSystemError; it
    // may end on the store's thread (see Preferences::setStringQueued).
    [[nodiscard]] QFuture<qint64> save(platform::Preferences &preferences, const QString &profileId) const;
    // The same, encoding through `text`, which a run keeps from save to save.
    [[nodiscard]] QFuture<qint64> save(platform::Preferences &preferences, const QString &profileId,
                                       SyncCheckpointText &text) const;
    QString storedText() const;

    // Mends a checkpoint written before the file cursor existed.
    void restoreLegacyCursor();

    bool operator==(const SyncCheckpoint &) const = default;
};

// The stored text of one checkpoint as a run grows it, save after save: the
// confirmed files already encoded are kept as text, so a save encodes only
// the files confirmed since the last one. The text is byte for byte what
// storedText() gives.
class SyncCheckpointText {
public:
    QString of(const SyncCheckpoint &checkpoint);
    // The entry at `index` of confirmedFiles changed in place: the kept text
    // is made anew at the next save.
    void changed(std::size_t index);

private:
    std::string confirmed_; // the first `encoded_` entries in UTF-8, joined by ","
    std::size_t encoded_ = 0;
};

// A profile's checkpoint read back for a run to go on from, with the text its
// saves grow from and where each confirmed file stands in it.
struct ResumedCheckpoint {
    SyncCheckpoint checkpoint;
    SyncCheckpointText text;
    QHash<QString, qsizetype> confirmedIndex; // key -> position in confirmedFiles
};

// Reads the stored text at once; decoding it, encoding its confirmed files for
// the saves to come and indexing them run on a worker thread: for a hundred
// thousand files each takes far longer than a turn of the event loop may. Never fails on bad
// stored data, as SyncCheckpoint::load.
QFuture<std::shared_ptr<ResumedCheckpoint>> resumeCheckpoint(const platform::Preferences &preferences,
                                                             const QString &profileId);

} // namespace quaylet
