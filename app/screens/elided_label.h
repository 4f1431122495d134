#pragma once

#include <QLabel>

namespace quaylet {

// One line of plain text cut at the end with "…" to the width its layout
// gives; the whole text shows as a tooltip while it is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return fullText_; }
    bool isCut() const { return text() != fullText_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString fullText_;
};

} // namespace quaylet
