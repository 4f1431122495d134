/*
 * Stores a sync profile's settings and its resume checkpoint as JSON text in the preferences.
 * Reading goes through fromStoredText, which parses into an unordered tree and takes the order of
 * confirmedFiles from a parse callback. The first field of the wrong type ends reading and keeps
 * whatever was read before it. Writing goes through SyncCheckpointText, which keeps the confirmed
 * entries already encoded as text, so each save appends only the new ones before splicing them
 * into the dumped object. resumeCheckpoint decodes, encodes and indexes on a worker thread and
 * hands that text object to the run for its later saves.
 */
#include "app/transfer/sync_checkpoint.h"

#include "app/transfer/iso_time.h"
#include "app/transfer/json_object.h"
#include "platform/preferences.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>
#include <string_view>

namespace quaylet {

using json = nlohmann::ordered_json;

namespace {

// Callers check is_string first: get<std::string> on any other type throws the library's own
// exception, which the StopReading handler does not catch.
template <typename J>
QString text(const J &value) { return QString::fromStdString(value.template get<std::string>()); }

// A stored value of the wrong type ends the reading of a checkpoint.
struct StopReading {};

// An absent or null field gives no time. A string goes to parseIsoTime, and its result stands as
// returned. Any other type stops reading.
std::optional<qint64> readTime(const nlohmann::json &object, const char *name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt; // null counts as empty text
    if (!it->is_string()) throw StopReading{};
    return parseIsoTime(text(*it));
}

// An absent or null field reads as 0. A float is truncated toward zero, so 12.9 becomes 12. A
// non-finite float, or one beyond about ±9.2e18 (near qint64's limits), stops reading instead of
// reaching an overflowing cast.
qint64 readCount(const nlohmann::json &object, const char *name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return 0;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) throw StopReading{};
        return static_cast<qint64>(v);
    }
    throw StopReading{};
}

// A missing time is written as null, which readTime reads back as no time.
json timeOrNull(const std::optional<qint64> &micros) {
    return micros ? json(formatIsoUtc(*micros).toStdString()) : json(nullptr);
}

} // namespace

// Any value other than gallery is named "folder".
QString syncSourceName(SyncSource source) {
    return source == SyncSource::gallery ? QStringLiteral("gallery") : QStringLiteral("folder");
}

// An unknown name gives nothing, and fromJson then refuses the whole profile.
std::optional<SyncSource> syncSourceFromName(const QString &name) {
    if (name == QLatin1String("gallery")) return SyncSource::gallery;
    if (name == QLatin1String("folder")) return SyncSource::folder;
    return std::nullopt;
}

json SyncConfig::toJson() const {
    json out;
    out["id"] = id.toStdString();
    out["source"] = syncSourceName(source).toStdString();
    out["peerId"] = peerId.toStdString();
    // The folderPath key is written only when it is set, so a gallery profile usually has none.
    if (folderPath) out["folderPath"] = folderPath->toStdString();
    return out;
}

// A profile is accepted only with a non-empty string id and peerId and a known source name; a
// folder source also needs a non-empty folderPath. Any other shape gives nothing.
std::optional<SyncConfig> SyncConfig::fromJson(const json &value) {
    if (!value.is_object()) return std::nullopt;
    const auto nonEmptyText = [&](const char *key) -> std::optional<QString> {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
        return text(*it);
    };
    const auto id = nonEmptyText("id");
    const auto peerId = nonEmptyText("peerId");
    const auto sourceIt = value.find("source");
    if (!id || !peerId || sourceIt == value.end() || !sourceIt->is_string()) return std::nullopt;
    const auto source = syncSourceFromName(text(*sourceIt));
    if (!source) return std::nullopt;
    if (*source == SyncSource::folder && !nonEmptyText("folderPath")) return std::nullopt;

    SyncConfig config{*id, *source, *peerId, std::nullopt};
    const auto pathIt = value.find("folderPath");
    // A gallery profile keeps a stored folderPath string, even an empty one.
    if (pathIt != value.end() && pathIt->is_string()) config.folderPath = text(*pathIt);
    return config;
}

// A folder's title is the last segment of its path, split on either slash and skipping empty
// segments, so "/a/b/" gives "b". A path with no segments gives "Folder".
QString SyncConfig::title() const {
    if (source == SyncSource::gallery) return QStringLiteral("Photos/Gallery");
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList segments = folderPath.value_or(QString()).split(separators, Qt::SkipEmptyParts);
    return segments.isEmpty() ? QStringLiteral("Folder") : segments.last();
}

QString SyncCheckpoint::key(const QString &profileId) { return QStringLiteral("sync_checkpoint_") + profileId; }

// When nothing is stored, the result is a default checkpoint in the "ready" state.
SyncCheckpoint SyncCheckpoint::load(const platform::Preferences &preferences, const QString &profileId) {
    const auto stored = preferences.getString(key(profileId));
    return stored ? fromStoredText(*stored) : SyncCheckpoint{};
}

namespace {

// The stored text is read into an unordered (sorted) tree, which is fast for
// 20,000 entries where an order-keeping tree is quadratic; the order of the
// confirmed files is taken from the parser's events instead.
struct ConfirmedOrder {
    // The last key read at the top level, which names the member whose value starts next.
    std::string topKey;
    bool inConfirmed = false;
    std::vector<std::string> keys;

    // Depth 1 events belong to the top object's members, and depth 2 keys belong to a member
    // object. The callback returns true, so every value is still kept in the tree.
    bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
        using E = nlohmann::json::parse_event_t;
        if (depth == 1 && event == E::key) topKey = parsed.get<std::string>();
        if (depth == 1 && event == E::object_start) {
            inConfirmed = topKey == "confirmedFiles";
            // A key given twice keeps its last value, so only the last object's order counts.
            if (inConfirmed) keys.clear();
        }
        if (depth == 1 && event == E::object_end) inConfirmed = false;
        // Repeated keys are recorded here too; fromStoredText skips the repeats.
        if (depth == 2 && inConfirmed && event == E::key) keys.push_back(parsed.get<std::string>());
        return true;
    }
};

} // namespace

SyncCheckpoint SyncCheckpoint::fromStoredText(const QString &stored) {
    SyncCheckpoint c;
    ConfirmedOrder order;
    // With exceptions off, invalid text yields a discarded value. That value is not an object, so
    // the default checkpoint comes back.
    const nlohmann::json object = nlohmann::json::parse(
        stored.toStdString(), [&order](int d, nlohmann::json::parse_event_t e, nlohmann::json &p) { return order(d, e, p); },
        false);
    if (!object.is_object()) return c;
    // Fields are read in this order, so a StopReading leaves the earlier fields set and the later
    // ones at their defaults.
    try {
        c.startedAt = readTime(object, "startedAt");
        c.stoppedAt = readTime(object, "stoppedAt");
        if (const auto it = object.find("currentFile"); it != object.end() && !it->is_null()) {
            if (!it->is_string()) throw StopReading{};
            c.currentFile = text(*it);
        }
        if (const auto it = object.find("state"); it != object.end() && !it->is_null()) {
            if (!it->is_string()) throw StopReading{};
            c.state = text(*it);
        }
        c.nextOffset = readCount(object, "nextOffset");
        c.verificationOffset = readCount(object, "verificationOffset");
        c.resumeBoundary = readCount(object, "resumeBoundary");
        if (const auto it = object.find("verifyingPrefix"); it != object.end() && !it->is_null()) {
            if (!it->is_boolean()) throw StopReading{};
            c.verifyingPrefix = it->get<bool>();
        }
        if (const auto it = object.find("confirmedFiles"); it != object.end() && !it->is_null()) {
            if (!it->is_object()) throw StopReading{};
            // Every size is checked before any entry is kept, so one bad size leaves
            // confirmedFiles empty rather than cut short.
            for (const auto &size : *it) {
                if (!size.is_number_integer()) throw StopReading{};
            }
            std::vector<std::pair<QString, qint64>> confirmed;
            confirmed.reserve(it->size());
            std::set<std::string_view> seen;
            // Each key takes the place of its first appearance, with the value the tree holds for
            // it. Keys are therefore unique in confirmedFiles.
            for (const auto &name : order.keys) {
                if (!seen.insert(name).second) continue; // a repeated key keeps its first place
                const auto size = it->find(name);
                if (size != it->end()) confirmed.emplace_back(QString::fromStdString(name), size->get<qint64>());
            }
            c.confirmedFiles = std::move(confirmed);
        }
        if (const auto it = object.find("numberedNames"); it != object.end() && !it->is_null()) {
            if (!it->is_object()) throw StopReading{};
            QHash<QString, QString> numbered;
            // A QHash keeps no order, so the tree's sorted iteration is fine here.
            for (const auto &[key, path] : it->items()) {
                if (!path.is_string()) throw StopReading{};
                numbered.insert(QString::fromStdString(key), text(path));
            }
            c.numberedNames = std::move(numbered);
        }
    } catch (const StopReading &) {
    }
    return c;
}

// A fresh SyncCheckpointText encodes every confirmed file from the start.
QString SyncCheckpoint::storedText() const { return SyncCheckpointText().of(*this); }

QFuture<qint64> SyncCheckpoint::save(platform::Preferences &preferences, const QString &profileId) const {
    return preferences.setStringQueued(key(profileId), storedText());
}

QFuture<qint64> SyncCheckpoint::save(platform::Preferences &preferences, const QString &profileId,
                                     SyncCheckpointText &text) const {
    return preferences.setStringQueued(key(profileId), text.of(*this));
}

// confirmed_ stays a valid prefix as long as entries before encoded_ change only through
// changed(). For example, with 3 entries encoded and 5 confirmed, only entries 3 and 4 are
// appended.
QString SyncCheckpointText::of(const SyncCheckpoint &c) {
    const auto &confirmed = c.confirmedFiles;
    // When the list has shrunk, changed(0) throws the whole kept prefix away and everything is
    // re-encoded.
    if (confirmed.size() < encoded_) changed(0);
    // Encoded by hand: building an ordered_json object of 20,000 entries is
    // quadratic, since every insertion searches the entries before it.
    for (; encoded_ < confirmed.size(); ++encoded_) {
        const auto &[name, size] = confirmed[encoded_];
        if (encoded_ > 0) confirmed_ += ',';
        appendJsonString(confirmed_, name);
        confirmed_ += ':';
        confirmed_ += std::to_string(size);
    }
    // Here json is ordered_json, so the scalar fields come out in the order they are set.
    json object;
    object["startedAt"] = timeOrNull(c.startedAt);
    object["stoppedAt"] = timeOrNull(c.stoppedAt);
    object["currentFile"] = c.currentFile ? json(c.currentFile->toStdString()) : json(nullptr);
    object["state"] = c.state.toStdString();
    object["nextOffset"] = c.nextOffset;
    object["verificationOffset"] = c.verificationOffset;
    object["resumeBoundary"] = c.resumeBoundary;
    object["verifyingPrefix"] = c.verifyingPrefix;
    std::string text = object.dump();
    // Drops the dumped object's closing "}" so the hand-built members can be appended inside it.
    // The object always has members, so the leading comma is correct.
    text.pop_back();
    text.reserve(text.size() + confirmed_.size() + 20);
    // confirmedFiles is always written, as "{}" when empty.
    text += ",\"confirmedFiles\":{";
    text += confirmed_;
    text += '}';
    if (!c.numberedNames.isEmpty()) {
        // Few files meet on a name, so these are encoded whole every time,
        // in the order of their keys so that one checkpoint has one text.
        QStringList keys = c.numberedNames.keys();
        keys.sort();
        text += ",\"numberedNames\":{";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0) text += ',';
            appendJsonString(text, keys[i]);
            text += ':';
            appendJsonString(text, c.numberedNames.value(keys[i]));
        }
        text += '}';
    }
    text += '}';
    return QString::fromStdString(text);
}

namespace {

// Runs on the worker thread. An absent value leaves a default checkpoint. Calling text.of primes
// the kept encoding so the run's first save appends only new files. confirmedIndex maps each key
// to its position.
std::shared_ptr<ResumedCheckpoint> decodeForRun(const std::optional<QString> &stored) {
    auto resumed = std::make_shared<ResumedCheckpoint>();
    if (stored) resumed->checkpoint = SyncCheckpoint::fromStoredText(*stored);
    resumed->text.of(resumed->checkpoint);
    const auto &confirmed = resumed->checkpoint.confirmedFiles;
    resumed->confirmedIndex.reserve(qsizetype(confirmed.size()));
    for (std::size_t i = 0; i < confirmed.size(); ++i) resumed->confirmedIndex.insert(confirmed[i].first, qsizetype(i));
    return resumed;
}

} // namespace

QFuture<std::shared_ptr<ResumedCheckpoint>> resumeCheckpoint(const platform::Preferences &preferences,
                                                             const QString &profileId) {
    // The stored string is read on the calling thread; only the decoding goes to the thread pool.
    return QtConcurrent::run(decodeForRun, preferences.getString(SyncCheckpoint::key(profileId)));
}

// Only an index inside the encoded prefix matters. The entries are joined in one string with no
// offsets, so any such change discards the whole prefix.
void SyncCheckpointText::changed(std::size_t index) {
    if (index >= encoded_) return;
    confirmed_.clear();
    encoded_ = 0;
}

// A checkpoint that is not complete, has no cursor and has confirmed files gets its cursor set
// past them: 4 confirmed files give nextOffset 4.
void SyncCheckpoint::restoreLegacyCursor() {
    if (state != QLatin1String("complete") && nextOffset == 0 && !confirmedFiles.empty()) {
        nextOffset = static_cast<qint64>(confirmedFiles.size());
    }
}

} // namespace quaylet
