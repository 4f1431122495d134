#pragma once

// The pieces of text a widget paints, as its paint engine receives them: one
// piece per run of one script laid out in one direction. A piece laid out
// right to left draws "<" as ">" and puts its characters in reverse order: in
// a right-to-left window, a name from a peer whose brackets land in such a
// piece reads mirrored and moved.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QList>
#include <QString>
#include <QTextItem>
#include <QWidget>

namespace paintedtext {

struct Piece {
    QString text;
    bool rightToLeft = false;
};

class Recorder final : public QPaintEngine {
public:
    Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    // Shapes are of no interest; the defaults would call each other.
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override {
        pieces.append({item.text(), item.renderFlags().testFlag(QTextItem::RightToLeft)});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<Piece> pieces;
};

class Device final : public QPaintDevice {
public:
    explicit Device(QSize size) : size_(size) {}
    QPaintEngine *paintEngine() const override { return &recorder_; }
    const QList<Piece> &pieces() const { return recorder_.pieces; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable Recorder recorder_;
};

// Every piece of text `widget` paints itself, its children left out, in the
// widget's layout direction as on screen (rendering into a device of one's
// own would otherwise take each text's own direction).
inline QList<Piece> piecesPaintedBy(QWidget *widget) {
    Device device(widget->size());
    QPainter painter(&device);
    painter.setLayoutDirection(widget->layoutDirection());
    widget->render(&painter, {}, {}, QWidget::DrawWindowBackground);
    painter.end();
    return device.pieces();
}

} // namespace paintedtext
