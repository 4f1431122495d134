// safeRelativePath(path, folder, fallbackName), each argument absent or a text
// (the input's first byte says which are absent; NUL bytes separate the three).
#include "fuzz_support.h"
#include "path_properties.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t absent = data[0];
    const QList<QByteArray> parts = fuzz::fields(data + 1, size - 1, 3);
    auto argument = [&](int i) -> std::optional<QString> {
        if (absent & (1 << i)) return std::nullopt;
        return QString::fromUtf8(parts[i]);
    };
    const QString path = quaylet::safeRelativePath(argument(0), argument(1), argument(2));
    fuzz::checkSafeRelativePath(path);
    // Sanitising is a fixed point: the result read back as a path is itself.
    FUZZ_CHECK(quaylet::safeRelativePath(path, std::nullopt, std::nullopt) == path,
               "a safe relative path changes when sanitised again");
    return 0;
}
