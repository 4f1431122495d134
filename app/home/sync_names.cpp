/*
 * Decides, for one sync run, the path each source file takes on the device, so that no two files,
 * and no file and folder, land on one path. syncDevicePath maps a source as the device would.
 * SyncNamePlan's constructor notes every source's own path and folders, lets confirmed files take
 * back their numbered paths, then lets confirmed files claim, then all the others, in source
 * order. claim gives the own path when it is free, else the first free numbered form, else a
 * refusal saying what holds the name. givenTo_ and folderOf_ are shared by every pass and by
 * nameFor, which fits in files met later.
 */
#include "app/home/sync_names.h"

#include "app/transfer/received_files.h"

namespace quaylet {

namespace {

// How a source file is named to the user: its path in the source, else its name.
QString labelOf(const SyncNameSource &source) { return source.relativePath.value_or(source.fileName); }

// What the device makes of the numbered name, which is what it is asked about
// and sent as.
QString numberedDevicePath(const SyncNameSource &source, const QString &own, int number) {
    // The numbered name replaces the relative path when the source has one, else the file name,
    // and the copy is then mapped as an own name is, so a numbered form is compared with other
    // paths in the device's terms.
    SyncNameSource declared = source;
    const QString numbered = numberedRelativePath(own, number, source.modifiedMilliseconds);
    if (source.relativePath) {
        declared.relativePath = numbered;
    } else {
        declared.fileName = numbered;
    }
    return syncDevicePath(declared);
}

} // namespace

QString syncDevicePath(const SyncNameSource &source) {
    // The sender's folder comes first on the device for every file of the
    // run alike, and each segment is fitted alone: it changes nothing about
    // which files meet.
    return receivedRelativePath(source.relativePath, std::nullopt, source.fileName, source.modifiedMilliseconds);
}

// For example, if a new file A comes before a confirmed file B and both map to one path, B claims
// it first and A is the one numbered.
SyncNamePlan::SyncNamePlan(const QList<SyncNameSource> &sources, const QHash<QString, qsizetype> &confirmed,
                           const QHash<QString, QString> &numbered) {
    QStringList owns;
    owns.reserve(sources.size());
    own_.reserve(sources.size());
    // Every source's own path goes into own_, and its folders into folderOf_, before anything is
    // given. A file whose path is a folder of any planned file is then numbered, even when that
    // file claims later.
    for (const SyncNameSource &source : sources) {
        QString own = syncDevicePath(source);
        own_.insert(own);
        noteFolders(own, labelOf(source));
        owns.append(std::move(own));
    }
    byKey_.reserve(sources.size());
    givenTo_.reserve(sources.size());
    if (!numbered.isEmpty()) {
        for (qsizetype i = 0; i < sources.size(); ++i) {
            const QString &key = sources[i].key;
            const auto path = numbered.constFind(key);
            // Each key is handled once: a repeated key is skipped here and in claimAll, so the
            // first source with it keeps its name.
            if (path == numbered.cend() || !confirmed.contains(key) || byKey_.contains(key)) continue;
            if (reclaim(sources[i], owns[i], *path)) byKey_.insert(key, {*path, {}});
        }
    }
    const auto claimAll = [&](auto wanted) {
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (!wanted(sources[i].key) || byKey_.contains(sources[i].key)) continue;
            byKey_.insert(sources[i].key, claim(sources[i], owns[i]));
        }
    };
    if (!confirmed.isEmpty()) claimAll([&confirmed](const QString &key) { return confirmed.contains(key); });
    claimAll([](const QString &) { return true; });
}

// The confirmed path counts only if it is free and is still one of the source's numbered forms
// under the current mapping. Otherwise the file is left to claim like the rest.
bool SyncNamePlan::reclaim(const SyncNameSource &source, const QString &own, const QString &path) {
    if (isTaken(path)) return false;
    for (int number = 2; number <= lastNumberedName; ++number) {
        if (numberedDevicePath(source, own, number) != path) continue;
        give(path, labelOf(source));
        return true;
    }
    return false;
}

// Answers are stored by key, so asking again returns the same name. An unplanned file is mapped
// now and claims against every path given so far.
SyncSentName SyncNamePlan::nameFor(const SyncNameSource &source) {
    const auto planned = byKey_.constFind(source.key);
    if (planned != byKey_.cend()) return *planned;
    const SyncSentName sent = claim(source, syncDevicePath(source));
    byKey_.insert(source.key, sent);
    return sent;
}

bool SyncNamePlan::isTaken(const QString &path) const {
    return givenTo_.contains(path) || folderOf_.contains(path) || fileAbove(path);
}

// Prefixes are checked shortest first, each ending before a slash: for "a/b/c" it looks up "a",
// then "a/b". A path starting with a slash checks none, since the loop needs a slash past position
// 0.
std::optional<QString> SyncNamePlan::fileAbove(const QString &path) const {
    for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const auto file = givenTo_.constFind(path.left(slash));
        if (file != givenTo_.cend()) return *file;
    }
    return std::nullopt;
}

void SyncNamePlan::give(const QString &path, const QString &label) {
    givenTo_.insert(path, label);
    noteFolders(path, label);
}

// For "a/b/c" it records "a/b" then "a", and stops at the first folder already recorded, which
// keeps its first file as the label.
void SyncNamePlan::noteFolders(const QString &path, const QString &label) {
    // Deepest first: a folder already known has its parents known too.
    for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const QString folder = path.left(slash);
        if (folderOf_.contains(folder)) return;
        folderOf_.insert(folder, label);
    }
}

// Returns an empty name when the own path is free. A numbered form also skips any planned file's
// own path, so a file that claims later still finds its own free.
SyncSentName SyncNamePlan::claim(const SyncNameSource &source, const QString &own) {
    const QString label = labelOf(source);
    if (!isTaken(own)) {
        give(own, label);
        return {};
    }
    for (int number = 2; number <= lastNumberedName; ++number) {
        const QString lands = numberedDevicePath(source, own, number);
        if (own_.contains(lands) || isTaken(lands)) continue;
        give(lands, label);
        return {lands, {}};
    }
    // The own path was taken at the top and nothing was given since, so one of the three tests
    // holds here and fileAbove has a value in the last branch.
    QString why;
    if (const auto file = givenTo_.constFind(own); file != givenTo_.cend()) {
        why = QStringLiteral("on the device it takes the same name as \u201c%1\u201d").arg(*file);
    } else if (const auto holding = folderOf_.constFind(own); holding != folderOf_.cend()) {
        why = QStringLiteral("on the device its name is that of the folder holding \u201c%1\u201d").arg(*holding);
    } else {
        why = QStringLiteral("on the device one of its folders takes the name of \u201c%1\u201d").arg(*fileAbove(own));
    }
    return {std::nullopt, QStringLiteral("Sync left out \u201c%1\u201d: %2, and every numbered name for it is taken.")
                              .arg(label, why)};
}

} // namespace quaylet
