/*
 * Builds the receive dialog: the local peer's QR code in a white square, the peer's shortened
 * device name, a close button and a reset button. receiveQrSide picks the square's side from the
 * window size. showReceiveQrDialog awaits the dialog and reports whether it ended with resetAsked
 * rather than a close.
 */
#include "app/screens/device_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/icons.h"
#include "app/screens/peer_label.h"
#include "app/screens/qr_code.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quaylet {

namespace {

constexpr int quietMargin = 10;
constexpr QRgb resetRed = 0xFFB3261E;

} // namespace

int receiveQrSide(QSize window) {
    // Example: a 1024×768 window gives 240; a 400-wide window under 600 high gives 260; a 250-wide
    // one gives 110, which the clamp raises to 160.
    const int side = std::min(window.width(), window.height()) >= 600 ? 240 : window.width() - 140;
    return std::clamp(side, 160, 360);
}

ReceiveQrDialog::ReceiveQrDialog(QWidget *parent, const QrPeer &localPeer, int qrSide) : AppDialog(parent) {
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    setObjectName(QStringLiteral("receiveQr"));
    setMaximumWidth(420);
    setTitle(l10n.receiveTitle())->setAlignment(Qt::AlignCenter);
    addCloseButton(l10n.actionClose());

    QVBoxLayout *column = body();
    column->setSpacing(12);
    QLabel *hint = addParagraph(l10n.receiveHint(), QStringLiteral("receiveHint"));
    hint->setAlignment(Qt::AlignCenter);

    auto *square = new QFrame(this);
    square->setObjectName(QStringLiteral("qrSquare"));
    square->setStyleSheet(QStringLiteral("QFrame#qrSquare { background: white; border-radius: 16px; }"));
    square->setFixedSize(qrSide, qrSide);
    auto *squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(square);
    picture->setObjectName(QStringLiteral("qrCode"));
    picture->setTextFormat(Qt::PlainText);
    picture->setAlignment(Qt::AlignCenter);
    squareLayout->addWidget(picture);
    if (const auto matrix = encodeQr(localPeer.encoded())) {
        // Rendered at qrSide with quietMargin free on each side, at the dialog's device pixel
        // ratio so that modules fill whole device pixels; code_ keeps the pixmap.
        code_ = renderQr(*matrix, qrSide, quietMargin, devicePixelRatioF());
        picture->setPixmap(code_);
    } else {
        // Far more addresses than any QR code holds: say so instead of failing.
        picture->setWordWrap(true);
        picture->setContentsMargins(quietMargin, quietMargin, quietMargin, quietMargin);
        picture->setText(QStringLiteral("This device's identity is too long for a QR code. Pair over the network or Bluetooth instead."));
    }
    column->addWidget(square, 0, Qt::AlignHCenter);

    QLabel *name = addParagraph(shortPeerName(localPeer.deviceName()), QStringLiteral("deviceName"));
    name->setAlignment(Qt::AlignCenter);
    name->setProperty("role", QStringLiteral("titleSmall"));

    auto *finish = new QPushButton(l10n.actionClose(), this);
    finish->setObjectName(QStringLiteral("done"));
    finish->setProperty("variant", QStringLiteral("filled"));
    // With auto-default off, focusing this button or the reset button does not make it the
    // dialog's default button for Enter.
    finish->setAutoDefault(false);
    finish->setMinimumHeight(48);
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(finish);

    auto *reset = new QPushButton(l10n.resetAction(), this);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setIcon(icons::toIcon(icons::Icon::restartAlt, 18, QColor::fromRgba(resetRed)));
    reset->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(resetRed).name()));
    reset->setAutoDefault(false);
    // done(resetAsked) ends the dialog with a code distinct from accept, which showReceiveQrDialog
    // compares against.
    connect(reset, &QPushButton::clicked, this, [this] { QDialog::done(resetAsked); });
    column->addWidget(reset, 0, Qt::AlignHCenter);
    finish->setFocus(Qt::OtherFocusReason);
    // Passes fitBody the window height less 160, at least 200: a 900-high window gives 740, a
    // 300-high one gives 200.
    if (const ScreenScope *scope = ScreenScope::maybeOf(parent)) fitBody(std::max(200, scope->windowSize().height() - 160));
}

QCoro::Task<bool> showReceiveQrDialog(QWidget *context, QrPeer localPeer) {
    const int side = receiveQrSide(ScreenScope::of(context).windowSize());
    const int result = co_await showAppDialog(new ReceiveQrDialog(context, localPeer, side));
    // Any other result, accepted or closed, gives false.
    co_return result == ReceiveQrDialog::resetAsked;
}

} // namespace quaylet
