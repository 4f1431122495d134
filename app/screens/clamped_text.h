#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace quaylet {

// Plain text over at most `maxLines` lines, the last one cut at the end with
// "…". Long words such as paths break anywhere. Text that was cut shows whole
// as the tooltip. Never reads rich text.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    explicit ClampedText(int maxLines, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return text_; }
    void setColor(const QColor &color);
    // The lines drawn at the current width, and whether the text was cut.
    QStringList shownLines() const { return lines_; }
    bool isCut() const { return cut_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList layoutLines(int width, bool *cut) const;
    // The direction the text reads in, from its first strong character.
    Qt::LayoutDirection textDirection() const;
    void relayout();

    int maxLines_;
    QString text_;
    QStringList lines_;
    bool cut_ = false;
};

} // namespace quaylet
