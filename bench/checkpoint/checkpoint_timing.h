#pragma once

// Saving and loading a sync checkpoint of 20,000 confirmed files in the real
// preferences store, next to 50 other keys, averaged over several rounds.
struct CheckpointTiming {
    double saveMs = 0; // encoding and writing it
    double loadMs = 0; // reading and decoding it
    bool roundTrips = false; // the loaded checkpoint equals the saved one
};

CheckpointTiming timeCheckpointOf20000Files();
