// Prints how long encoding, saving and loading a checkpoint of 20,000 confirmed
// files takes in the real preferences store, and a save as a run makes it
// (one more file, the text of the others kept).
#include "bench/checkpoint/checkpoint_timing.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const CheckpointTiming timing = timeCheckpointOf20000Files();
    std::printf("checkpoint_save_20000_files_ms %.2f\n", timing.saveMs);
    std::printf("checkpoint_save_kept_text_20000_files_ms %.2f\n", timing.keptTextSaveMs);
    std::printf("checkpoint_save_kept_text_20000_files_caller_ms %.2f\n", timing.keptTextCallerMs);
    std::printf("checkpoint_encode_20000_files_ms %.2f\n", timing.encodeMs);
    std::printf("checkpoint_encode_kept_text_20000_files_ms %.2f\n", timing.keptTextEncodeMs);
    std::printf("checkpoint_load_20000_files_ms %.2f\n", timing.loadMs);
    return timing.roundTrips ? 0 : 1;
}
