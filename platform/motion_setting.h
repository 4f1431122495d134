#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusMessage;

namespace platform {

// The desktop's setting that asks for animations to stand still.
class MotionSetting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // None while the desktop has given no answer (or has none to give).
    virtual std::optional<bool> reduceMotion() const = 0;

signals:
    // The first answer, and every later change.
    void reduceMotionChanged(bool reduce);
};

// "enable-animations" of org.gnome.desktop.interface, read through the XDG
// settings portal on the session bus and followed as it changes. Nothing blocks:
// the first answer arrives as a change. Without a portal the setting stays none.
class PortalMotionSetting : public MotionSetting {
    Q_OBJECT
public:
    explicit PortalMotionSetting(QDBusConnection bus, QObject *parent = nullptr);
    std::optional<bool> reduceMotion() const override { return reduce_; }

private slots:
    // SettingChanged(group, key, value)
    void onSettingChanged(const QDBusMessage &change);

private:
    void take(const QVariant &value);

    QDBusConnection bus_;
    std::optional<bool> reduce_;
    bool changeSeen_ = false; // a change signal came before the first read's answer
};

} // namespace platform
