#include "platform/receiver_pool.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace platform {

QThreadPool &receiverPool() {
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        // Enough for several uploads' hashing beside a decode on any machine,
        // even one of two cores.
        made->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *pool;
}

} // namespace platform
