#pragma once

#include "app/screens/middle_ellipsis.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace quaylet {

// The receiving state in the wide top bar: a white capsule with a sensors
// icon (green while receiving) and the longest text that fits the room it is
// given: "<device name> · receiving on", else "receiving on", else the icon
// alone. The texts are fixed English. Give it the rest of its row: the room is
// its own width.
class ReceivingPill : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb receivingGreen = 0xFF159C6C;
    static constexpr QRgb offGrey = 0xFF8A94A8;
    static constexpr int iconSize = 16;
    // What the capsule needs besides its text.
    static constexpr double chromeWidth = 48;

    explicit ReceivingPill(QWidget *parent = nullptr);

    void setState(bool receiving, const std::optional<QString> &deviceName);
    bool receiving() const { return receiving_; }
    // The text shown at the current width; empty when the icon stands alone.
    QString shownText() const;

    // The first of the two texts that fits `availableWidth` less the capsule's
    // chrome, measured by `measure`; none when neither fits or the width is
    // not a finite number above the chrome.
    static std::optional<QString> fittingText(bool receiving, const std::optional<QString> &deviceName,
                                              double availableWidth, const TextMeasure &measure);
    // The text's style: 12 pixels, semi-bold.
    static QFont textFont(const QFont &base);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool receiving_ = false;
    std::optional<QString> deviceName_;
};

} // namespace quaylet
