#include "app/screens/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto *content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    body_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    outer->addLayout(buttons_);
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
    auto *button = new QPushButton(text, this);
    if (!variant.isEmpty()) button->setProperty("variant", variant);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    buttons_->addWidget(button);
    return button;
}

} // namespace quaylet
