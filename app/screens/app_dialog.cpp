#include "app/screens/app_dialog.h"

#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/wrapping_button.h"
#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quaylet {

AppDialog::AppDialog(QWidget *parent) : QDialog(parent) {
    setMinimumWidth(280);
    setMaximumWidth(560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 20);
    outer->setSpacing(16);

    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(10);
    outer->addLayout(titleRow_);

    auto *scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // A Tab stop only while the body scrolls (applyBodyFit), with a ring then:
    // otherwise the dialog's first focus would go to a frame that shows none.
    scroll->setFocusPolicy(Qt::NoFocus);
    new FocusHome(scroll, 12);
    auto *content = new QWidget(scroll);
    // The body sits on top of a stretch rather than being aligned to the top:
    // an aligned layout gets its plain size hint, which leaves too few lines
    // for wrapped text at the width it really has.
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    column->addLayout(body_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
}

void AppDialog::fitBody(int maxHeight) {
    bodyFit_ = std::max(1, maxHeight);
    applyBodyFit();
}

void AppDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // Wrapped text needs more lines at the width the dialog finally got.
    if (bodyFit_ > 0) applyBodyFit();
}

void AppDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Before the first show the body's widgets are not polished and measure
    // short; the size may not change on showing, so no resize comes.
    if (bodyFit_ > 0) applyBodyFit();
}

void AppDialog::applyBodyFit() {
    QWidget *content = scroll_->widget();
    // The width the body gets from this dialog's own width: the scroll area
    // may not be laid out yet.
    const QMargins margins = layout()->contentsMargins();
    // Measured as if the scroll bar showed, so that text fitted exactly never
    // makes it show and wrap once more.
    const int width = QWidget::width() - margins.left() - margins.right() - 2 * scroll_->frameWidth() -
                      scroll_->verticalScrollBar()->sizeHint().width();
    const int wanted = (content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                                   : content->sizeHint().height()) +
                       2 * scroll_->frameWidth() +
                       // A line to spare: wrapping measured and wrapping drawn can differ by one.
                       fontMetrics().lineSpacing();
    const int height = std::max(0, std::min(wanted, bodyFit_));
    scroll_->setFocusPolicy(wanted > bodyFit_ ? Qt::StrongFocus : Qt::NoFocus);
    if (scroll_->minimumHeight() == height) return;
    scroll_->setMinimumHeight(height);
    // As tall as the body needs at this width: no empty band, no scrolling
    // while the window has room.
    if (isVisible() && layout()) {
        layout()->activate();
        const int fitted = std::max(minimumSizeHint().height(), layout()->totalHeightForWidth(QWidget::width()));
        if (fitted > 0 && fitted != this->height()) resize(QWidget::width(), fitted);
    }
}

void AppDialog::orderTabs() {
    QList<QWidget *> chain;
    const auto addRow = [&chain](QLayout *row) {
        for (int i = 0; i < row->count(); ++i) {
            if (QWidget *w = row->itemAt(i)->widget(); w && (w->focusPolicy() & Qt::TabFocus)) chain.append(w);
        }
    };
    addRow(titleRow_);
    for (QWidget *w : scroll_->widget()->findChildren<QWidget *>()) {
        // Not the list of a drop-down, which lies in a window of its own.
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == this) chain.append(w);
    }
    addRow(buttons_);
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QCoro::Task<int> showAppDialog(AppDialog *dialog) {
    return platform::showDialog(dialog, platform::Dismissal::byEscapeOrClickOutside);
}

QToolButton *AppDialog::addCloseButton(const QString &tooltip) {
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(icons::toIcon(icons::Icon::close, 22, palette().color(QPalette::WindowText)));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(tooltip);
    close->setAccessibleName(tooltip);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow_->addWidget(close);
    return close;
}

QLabel *AppDialog::setTitle(const QString &title) {
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    label->setProperty("role", QStringLiteral("dialogTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    titleRow_->addWidget(label, 1);
    setWindowTitle(title);
    return label;
}

QLabel *AppDialog::addParagraph(const QString &text, const QString &objectName) {
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("body"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body_->addWidget(label);
    return label;
}

QPushButton *AppDialog::addButton(const QString &text, const QString &variant, int result) {
    // A long label takes two lines in a narrow window rather than being cut.
    auto *button = new WrappingButton(text, this);
    if (!variant.isEmpty()) button->setProperty("variant", variant);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    buttons_->addWidget(button);
    return button;
}

} // namespace quaylet
