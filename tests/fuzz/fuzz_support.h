#pragma once

// Shared by the fuzz targets: the application object some of them need, the
// splitting of one input into fields, and the check that stops a run.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at every NUL byte: one field per argument of the code under test.
inline QList<QByteArray> fields(const uint8_t *data, size_t size, qsizetype count) {
    QList<QByteArray> out = bytes(data, size).split('\0');
    while (out.size() < count) out.append(QByteArray());
    return out;
}

// A broken property: reported like a crash, with the input saved by libFuzzer.
#define FUZZ_CHECK(condition, what)                                                                 \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, __FILE__, __LINE__);        \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

} // namespace fuzz
