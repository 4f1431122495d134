#pragma once

#include "app/home/home_services.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class UrlOpener;
}

namespace quaylet {

// The receiving operations' dialogs, window-modal over the window `context`
// lies in. Once the screen is gone every question answers no.
class WidgetReceivingDialogs final : public ReceivingDialogs {
public:
    explicit WidgetReceivingDialogs(QWidget *context) : context_(context) {}
    QCoro::Task<std::optional<QString>> askDeviceName(QString initial) override;
    QCoro::Task<bool> confirmReset() override;
    QCoro::Task<bool> confirmDeleteReceipts(QList<LocalFile> files) override;
    QCoro::Task<void> showReceiptMoveResult(ReceiptExportResult result) override;

private:
    QPointer<QWidget> context_;
};

// The desktop's file manager, through the platform's URL opener.
class DesktopFolderOpener final : public FolderOpener {
public:
    explicit DesktopFolderOpener(platform::UrlOpener *opener) : opener_(opener) {}
    QCoro::Task<bool> openFolder(QString path) override;

private:
    platform::UrlOpener *opener_;
};

} // namespace quaylet
