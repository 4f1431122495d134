// The JSON body of POST /api/session. Properties: a body is either refused
// with a format error (the server's 400), as a session too large (413) or
// for a file too deep (422), or every file it names gets a safe name and a
// relative path that stays inside the received folder, no two files the same
// one.
#include "fuzz_support.h"
#include "path_properties.h"

#include "app/transfer/received_files_walk.h"
#include "app/transfer/upload_sessions.h"
#include "platform/errors.h"
#include "platform/https_server.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    quaylet::detail::SessionRequest request;
    try {
        request = quaylet::detail::readSessionRequest(fuzz::bytes(data, size));
    } catch (const platform::FormatError &) {
        return 0;
    } catch (const platform::BodyTooLargeError &) {
        FUZZ_CHECK(size > size_t(quaylet::detail::maxSessionFiles) * 2, "a small body was refused as too large");
        return 0;
    } catch (const quaylet::detail::EntryRefusedError &) {
        FUZZ_CHECK(size > size_t(quaylet::detail::maxListedPathSegments), "a shallow path was refused as too deep");
        return 0;
    }
    QSet<QString> paths;
    for (qsizetype i = 0; i < request.files.size(); ++i) {
        const auto file = request.files.at(i);
        fuzz::checkSafeName(file.fileName);
        fuzz::checkSafeRelativePath(file.relativePath);
        FUZZ_CHECK(!paths.contains(file.relativePath), "two files of one session share a path");
        paths.insert(file.relativePath);
        FUZZ_CHECK(file.bytesReceived == 0 && !file.completed, "a new record already holds bytes");
    }
    return 0;
}
