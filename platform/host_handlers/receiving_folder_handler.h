#pragma once

#include "platform/channels.h"

#include <memory>

class QSettings;

namespace platform {

class FolderPicker;

inline constexpr auto receivingFolderChannelName = "quaylet/receiving-folder";
inline constexpr auto receivingFolderSettingsKey = "quaylet.receivingFolderBookmark";
inline constexpr auto receivingFolderErrorCode = "receiving_folder";

// Answers "choose" (the user picks a folder in `picker`'s dialog, which is
// remembered unless the argument "remember" is false), "remember" (argument
// "path": the folder to remember, once the application has moved the received
// files into it; answers the path as remembered) and "restore" (the folder
// remembered earlier) on
// "quaylet/receiving-folder". The choice is
// kept as its path in the host's settings. "restore" gives the stored path even
// when that folder is gone, so the received-files store can make it again and
// a deleted folder never stops receiving.
MethodHandler makeReceivingFolderHandler(std::shared_ptr<QSettings> settings, std::shared_ptr<FolderPicker> picker);

} // namespace platform
