#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace quaylet {

// One source file of a sync run, as it would be declared to the device.
struct SyncNameSource {
    QString key;                         // the file's key in the checkpoint
    std::optional<QString> relativePath; // as the source has it
    QString fileName;
    std::optional<qint64> modifiedMilliseconds;
};

// What a sync run declares for one source file.
struct SyncSentName {
    // Set when the file goes under a numbered name: the path under the
    // sender's folder to declare in place of its own (its relative path, or
    // its file name when it has none).
    std::optional<QString> numberedPath;
    // Why the file cannot be synced; empty when it can.
    QString refusal;
};

// The names under which a run's source files reach the device, so that no two
// land on one path there. Every sync file goes in a session of its own, where
// the device's numbering of names that meet never applies, and a sync file
// replaces what is at its path: two source names the device maps alike
// ("a:b.txt" and "a?b.txt", or long names cut to the same first bytes) would
// keep only one copy. Each file is mapped as the device maps it
// (receivedRelativePath); the first to claim a path keeps it, and each later
// one takes the first numbered form " (2)" to " (20)" that no file of the run
// has or was given. A file whose path is also a folder of other files is
// numbered the same way. A file that joins the source during the run meets
// every path given before it alike; when one of its folders is already
// another file's path, no numbered form of its name helps, and it is left out.
//
// The files earlier runs confirmed claim first, each the numbered name it was
// confirmed under or else its own: a file that joins the source later is the
// one numbered, whatever its place. Were the names dealt out anew, a newcomer
// could take the path holding another file's copy, and be taken as held when
// that copy has its size and time.
class SyncNamePlan {
public:
    SyncNamePlan() = default;
    // `sources` in the order in which they claim their names; `confirmed`:
    // the keys earlier runs confirmed; `numbered`: the path each of them that
    // was confirmed under a numbered name went to.
    explicit SyncNamePlan(const QList<SyncNameSource> &sources, const QHash<QString, qsizetype> &confirmed = {},
                          const QHash<QString, QString> &numbered = {});

    // The planned name of a source file. One that was not planned (it joined
    // the source during the run) is fitted in after all that were.
    SyncSentName nameFor(const SyncNameSource &source);

private:
    SyncSentName claim(const SyncNameSource &source, const QString &own);
    // Gives the source the numbered path it was confirmed under, when that is
    // still one of its numbered forms and free.
    bool reclaim(const SyncNameSource &source, const QString &own, const QString &path);
    void give(const QString &path, const QString &label);
    // Records the folders above `path` as holding that file, unless an
    // earlier file is in them already.
    void noteFolders(const QString &path, const QString &label);
    // A path is taken when a file was given it, or one below it, or one of
    // the folders above it.
    bool isTaken(const QString &path) const;
    // The file given a path that is one of the folders above `path`.
    std::optional<QString> fileAbove(const QString &path) const;

    QHash<QString, SyncSentName> byKey_;
    QSet<QString> own_;                  // every planned file's own path
    QHash<QString, QString> givenTo_;    // path -> the file it was given to
    QHash<QString, QString> folderOf_;   // folder path -> the first file in it
};

// Where a source file lands on the device, under the sender's folder.
QString syncDevicePath(const SyncNameSource &source);

} // namespace quaylet
