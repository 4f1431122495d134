#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace quaylet {

// The width of one line of text, in the style the text is drawn in.
using TextMeasure = std::function<double(const QString &)>;

// `text` shortened in the middle with "…" so that it fits `availableWidth`,
// keeping a short extension (".mp4") at the end. Text that fits, an empty
// text and a width that is not a positive finite number give `text` back.
// Lengths count UTF-16 code units, but a cut never splits a surrogate pair.
// A name in isolates is cut inside them, and a cut through isolates leaves
// them balanced (see joinCut).
QString middleEllipsis(const QString &text, double availableWidth, const TextMeasure &measure);

// A one-line bold title shortened in the middle to the width its layout gives.
// Plain text only: the text may be a file name from a peer.
class MiddleEllipsisText : public QWidget {
    Q_OBJECT
public:
    explicit MiddleEllipsisText(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return text_; }
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont boldFont() const;

    QString text_;
};

} // namespace quaylet
