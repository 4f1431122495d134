#pragma once

#include <QPushButton>
#include <QStringList>

namespace quaylet {

// A push button whose label breaks between words onto more lines when the
// button is narrower than the label on one line, instead of being cut. text()
// stays the whole label; only the drawing breaks it.
class WrappingButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(const QString &text = {}, QWidget *parent = nullptr);

    // The label's lines as drawn at the current width.
    QStringList shownLines() const { return linesFor(width()); }

    // The size hint stays the one-line label's; narrower, it takes more lines.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesFor(int width) const;
    // The button's size around a label of `lines`, as the style frames it.
    QSize sizeAround(const QStringList &lines) const;
    int textRoom(int width) const;
};

} // namespace quaylet
