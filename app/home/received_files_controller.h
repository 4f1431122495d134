#pragma once

#include "app/home/home_fields.h"

#include <QList>
#include <QSet>
#include <QString>

// The received-files selection as the home state holds it: entries of the pick
// list that are not queued, matched to received files by path. The operations
// that change it are ReceivingController's (received_files_controller.cpp).
namespace quaylet::detail {

// The paths of every pick-list entry, queued or not: a received file is
// selected when its path is among them.
QSet<QString> pickedPaths(const HomeFields &fields);
bool isReceivedSelected(const HomeFields &fields, const LocalFile &file);
// How many received files, in every folder, are selected.
qsizetype selectedReceivedCount(const HomeFields &fields);
// The selected received files, in list order.
QList<LocalFile> selectedReceivedFiles(const HomeFields &fields);
// The files directly in the open folder that match the category, in list order.
QList<LocalFile> visibleReceivedFiles(const HomeFields &fields);

} // namespace quaylet::detail
