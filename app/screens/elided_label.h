#pragma once

#include <QString>
#include <QWidget>

namespace quaylet {

// One line of plain text, cut at the end with "…" when its room is too small:
// tab labels, menu and app-bar titles. Never reads rich text, so peer text
// (a device name) is safe in it. Its colour is the palette's WindowText.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return text_; }
    void setAlignment(Qt::Alignment alignment);
    void setColor(const QColor &color);
    // What is drawn at the current width.
    QString shownText() const;
    // Shows the whole text as the tooltip while it is cut (for peer names).
    void setToolTipWhenCut(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();

    QString text_;
    bool toolTipWhenCut_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// A one-line text in a font and colour of its own, its whole text in a
// tooltip while cut.
ElidedLabel *elidedLine(int pixelSize, QFont::Weight weight, const QColor &colour, QWidget *parent);

} // namespace quaylet
