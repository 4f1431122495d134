#include "app/home/navigation_bar.h"

#include "app/screens/elided_label.h"
#include "app/screens/tab_button.h"
#include "app/screens/theme_scheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quaylet {

namespace {

constexpr int barHeight = 72;
constexpr QSize pillSize{56, 30};
constexpr QRgb selectedInk = 0xFF101A2F;
constexpr QRgb mutedInk = 0xFF5E6A82;
constexpr QRgb borderColour = 0xFFE3E7F0;

} // namespace

// One destination: the glyph centred on its pill, the label below.
class NavigationDestination : public TabButton {
public:
    explicit NavigationDestination(QWidget *parent) : TabButton(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(4, 10, 4, 8);
        column->setSpacing(4);
        glyph_ = new Blinking({}, this);
        label_ = new ElidedLabel({}, this);
        label_->setAlignment(Qt::AlignCenter);
        QFont font = label_->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        label_->setFont(font);
        label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addSpacing((pillSize.height() - 24) / 2);
        column->addWidget(glyph_, 0, Qt::AlignHCenter);
        column->addSpacing((pillSize.height() - 24) / 2);
        column->addWidget(label_);
    }

    void present(const NavigationBar::Destination &destination, bool selected) {
        setText(destination.label);
        setAccessibleName(destination.label);
        setChecked(selected);
        const QColor ink = QColor::fromRgba(selected ? selectedInk : mutedInk);
        label_->setText(destination.label);
        label_->setColor(ink);
        glyph_->setAmbientColor(ink);
        glyph_->setLook(destination.glyph);
        update();
    }

    Blinking *glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill(QPointF((width() - pillSize.width()) / 2.0, 7), QSizeF(pillSize));
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter.fillPath(path, QColor::fromRgba(scheme::secondaryContainer));
        }
        paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10);
    }

private:
    Blinking *glyph_;
    ElidedLabel *label_;
};

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
}

void NavigationBar::setDestinations(const QList<Destination> &destinations, int selected) {
    remakeTabs<NavigationDestination>(
        destinations_, destinations.size(), this, [this] { return new NavigationDestination(this); },
        [this](int index) { emit destinationSelected(index); });
    selected_ = selected;
    for (qsizetype i = 0; i < destinations.size(); ++i) destinations_[i]->present(destinations[i], i == selected);
}

TabButton *NavigationBar::destination(int index) const { return destinations_.value(index); }

Blinking *NavigationBar::glyph(int index) const {
    return index >= 0 && index < destinations_.size() ? destinations_[index]->glyph() : nullptr;
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(borderColour));
}

} // namespace quaylet
