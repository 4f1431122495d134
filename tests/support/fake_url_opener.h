#pragma once

#include "platform/errors.h"
#include "platform/url_opener.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace testsupport {

// Records what it was asked to open and answers as told; opens nothing.
class FakeUrlOpener final : public platform::UrlOpener {
public:
    bool openUrl(const QUrl &url) override {
        opened << url;
        return accepts;
    }
    QCoro::Task<int> runOpenCommand(QString target) override {
        commands << target;
        if (!exitCode) throw platform::FileSystemError(QStringLiteral("xdg-open is not installed"), target);
        co_return *exitCode;
    }

    bool accepts = true;
    std::optional<int> exitCode = 0; // none: the command cannot start
    QList<QUrl> opened;
    QStringList commands;
};

} // namespace testsupport
