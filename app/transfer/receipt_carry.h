#pragma once

#include "app/transfer/received_files.h"

#include <functional>

// The carry of the received folder into another one (carryReceipts in
// received_files.h), with the one step that moves bytes replaceable.
namespace quaylet::detail {

// Copies every byte of the open file `from` into the open, empty file `to`;
// false, with errno set, when a read or a write fails.
using CopyBytes = std::function<bool(int from, int to)>;
bool copyAllBytes(int from, int to);

// Flushes a folder's entries (a file's new name in it) to the disk; false,
// with errno set, when that fails.
bool syncFolder(const std::string &folder);

// The hidden files that a carry across file systems keeps in the new folder
// while it runs: the journal naming where each entry goes, and the one file
// being copied before it takes its name.
inline constexpr char carryJournalName[] = ".quaylet-carry";
inline constexpr char carryCopyName[] = ".quaylet-carry.part";

// carryReceipts, copying across file systems with `copyBytes`. A carry that
// finds the journal of a cut carry from the same old folder goes on into the
// entries it had begun, copying only what is not there whole yet.
QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder, CopyBytes copyBytes);

} // namespace quaylet::detail
