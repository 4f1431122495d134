#pragma once

// Saving and loading a sync checkpoint of 20,000 confirmed files in the real
// preferences store, next to 50 other keys, averaged over several rounds.
struct CheckpointTiming {
    double saveMs = 0; // encoding it and waiting until it is written
    // Saving it as a run does: one more file each time, the text of the
    // others kept from the save before.
    double keptTextSaveMs = 0;
    // How long such a save holds its caller: the store writes it on its own
    // thread.
    double keptTextCallerMs = 0;
    // Encoding alone, whole and through the kept text (one more file each time).
    double encodeMs = 0;
    double keptTextEncodeMs = 0;
    double loadMs = 0; // reading and decoding it
    // The loaded checkpoint equals the saved one, and both ways of saving
    // write the same text.
    bool roundTrips = false;
};

CheckpointTiming timeCheckpointOf20000Files();
