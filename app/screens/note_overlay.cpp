/*
 * Shows queued text notes one at a time in a label that floats over the bottom of the parent.
 * post() appends to queue_ and calls showNext() only when no timer is pending. Each showNext()
 * takes the first queued note, places and shows it, then schedules itself on the clock after
 * displayTime_. It hides the overlay once the queue is empty, and a resize of the parent re-places
 * a visible overlay.
 */
#include "app/screens/note_overlay.h"

#include "platform/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quaylet {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

NoteOverlay::NoteOverlay(QWidget *parent, platform::Clock &clock, std::chrono::milliseconds displayTime)
    : QWidget(parent), clock_(clock), displayTime_(displayTime), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("noteOverlay"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    if (parent) parent->installEventFilter(this);
    hide();
}

NoteOverlay::~NoteOverlay() {
    // The scheduled callback captures this, so a pending one is cancelled here.
    if (timer_) timer_->cancel();
}

void NoteOverlay::post(const QString &text) {
    queue_.append(text);
    if (!timer_) showNext();
}

void NoteOverlay::showNext() {
    if (timer_) timer_->cancel();
    timer_.reset();
    if (queue_.isEmpty()) {
        current_.clear();
        hide();
        return;
    }
    current_ = queue_.takeFirst();
    label_->setText(current_);
    place();
    QWidget::show();
    raise();
    emit noteShown(current_);
    timer_ = clock_.schedule(displayTime_, [this] { showNext(); });
}

void NoteOverlay::place() {
    QWidget *host = parentWidget();
    if (!host) return;
    // Example: a 400-pixel host gives min(560, 368) = 368; the label gets 32 less, matching the
    // layout's 16 + 16 side margins.
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    label_->setMaximumWidth(width - 32);
    setFixedWidth(std::max(width, 0));
    adjustSize();
    move((host->width() - this->width()) / 2, host->height() - height() - kMargin);
}

bool NoteOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace quaylet
