#pragma once

#include "app/transfer/sync_checkpoint.h"

namespace quaylet {

// What the add-Sync dialog closes with: the new profile, not stored yet.
struct SyncDraft {
    SyncConfig config;
};

} // namespace quaylet
