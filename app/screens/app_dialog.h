#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quaylet {

// The frame every dialog of the screens shares: a title row, a scrollable body
// that is as small as its content, and a right-aligned row of buttons. Escape
// and closing the window reject it, which counts as dismissal.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppDialog(QWidget *parent);

    QHBoxLayout *titleRow() const { return titleRow_; }
    QVBoxLayout *body() const { return body_; }

    // A plain-text title label in the title row.
    QLabel *setTitle(const QString &title);
    // A plain-text, word-wrapped body paragraph.
    QLabel *addParagraph(const QString &text, const QString &objectName = {});
    // A close button (an icon with `tooltip`) at the end of the title row;
    // it rejects the dialog.
    QToolButton *addCloseButton(const QString &tooltip);
    // variant: "" (text button), "filled" or "tonal".
    QPushButton *addButton(const QString &text, const QString &variant, int result);

    // Lets the body grow to its content's height, up to `maxHeight`, before it
    // scrolls (a scroll area alone stops at about 24 lines). Call again after
    // the content changed.
    void fitBody(int maxHeight);
    // Tab goes as the dialog reads: the title row, the body, then the buttons,
    // also when body content was made after the buttons.
    void orderTabs();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyBodyFit();

    int bodyFit_ = 0; // 0: the scroll area's own height
    QScrollArea *scroll_;
    QHBoxLayout *titleRow_;
    QVBoxLayout *body_;
    QHBoxLayout *buttons_;
};

// Opens a dialog of the screens modal to its window and completes with its
// result code once it has closed. Escape, closing its window and a click
// outside it (on the window it stands over) dismiss it as Rejected.
QCoro::Task<int> showAppDialog(AppDialog *dialog);

} // namespace quaylet
