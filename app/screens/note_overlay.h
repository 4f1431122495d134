#pragma once

#include <QStringList>
#include <QWidget>
#include <chrono>
#include <memory>

class QLabel;

namespace platform {
class Clock;
class TimerHandle;
} // namespace platform

namespace quaylet {

// Transient notes at the bottom of the main window: one at a time, each shown
// for `displayTime`, later ones queued and shown in the order asked. The
// overlay floats over its parent and never takes input from the page below.
class NoteOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDisplayTime{4000};

    NoteOverlay(QWidget *parent, platform::Clock &clock,
                std::chrono::milliseconds displayTime = defaultDisplayTime);
    ~NoteOverlay() override;

    // Shows `text` now, or after the notes already waiting.
    void post(const QString &text);

    // The note on screen now (empty when none) and the ones waiting.
    QString current() const { return current_; }
    const QStringList &queued() const { return queue_; }

signals:
    void noteShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void place();

    platform::Clock &clock_;
    std::chrono::milliseconds displayTime_;
    QLabel *label_;
    QString current_;
    QStringList queue_;
    std::shared_ptr<platform::TimerHandle> timer_;
};

} // namespace quaylet
