// SyncCheckpoint load from a stored text. Properties: loading never fails,
// whatever is stored, and what it gives is saved and loaded back unchanged.
#include "fuzz_support.h"

#include "app/transfer/sync_checkpoint.h"
#include "platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::MemoryPreferences preferences;
    preferences.setString(quaylet::SyncCheckpoint::key(QStringLiteral("p")), QString::fromUtf8(fuzz::bytes(data, size)));
    const quaylet::SyncCheckpoint loaded = quaylet::SyncCheckpoint::load(preferences, QStringLiteral("p"));
    loaded.save(preferences, QStringLiteral("p")).waitForFinished();
    const quaylet::SyncCheckpoint again = quaylet::SyncCheckpoint::load(preferences, QStringLiteral("p"));
    FUZZ_CHECK(again == loaded, "a checkpoint changes when saved and loaded back");
    return 0;
}
