#pragma once

class QThreadPool;

namespace platform {

// The threads of the receiving server's own work (hashing what arrives,
// decoding request bodies, making answers, flushes), apart from Qt's global
// pool, which the rest of the app fills with long jobs (hashing whole files
// to send, copying received files, video frames): none of those can hold up
// an upload.
QThreadPool &receiverPool();

} // namespace platform
