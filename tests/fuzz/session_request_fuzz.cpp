// The JSON body of POST /api/session. Properties: a body is either refused
// with a format error (the server's 500) or every file it names gets a safe
// name and a relative path that stays inside the received folder.
#include "fuzz_support.h"
#include "path_properties.h"

#include "app/transfer/upload_sessions.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    quaylet::detail::SessionRequest request;
    try {
        request = quaylet::detail::parseSessionRequest(quaylet::detail::parseJsonObject(fuzz::bytes(data, size)));
    } catch (const platform::FormatError &) {
        return 0;
    }
    for (const auto &file : request.files) {
        fuzz::checkSafeName(file.fileName);
        fuzz::checkSafeRelativePath(file.relativePath);
        FUZZ_CHECK(file.bytesReceived == 0 && !file.completed, "a new record already holds bytes");
    }
    return 0;
}
