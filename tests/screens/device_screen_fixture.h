/*
 * Shared setup for the device screen tests. device() builds a peer from a short id with default
 * platform, fingerprint and host, so a test only names what it varies. ScreenFixture hosts the
 * screens in a ScreenScope with English texts, a fake clock, motion always reduced and a window
 * size that tests may change. child() and text() find widgets by object name, and openDialog()
 * returns the dialog that is showing at the moment.
 */
#pragma once

#include "app/screens/bidi_isolates.h"
#include "app/screens/screen_scope.h"
#include "app/transfer/qr_identity_io.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace devicescreens {

// One constant instant, so every peer built here carries the same time whatever the fake clock
// says.
inline QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

// The display name is always "Device " plus the id, which is why tests expect titles like "Device
// b"; the host is passed both on its own and as a one-entry address list.
inline quaylet::QrPeer device(const QString &id, const QString &platform = QStringLiteral("linux"),
                              const QString &fingerprint = QString(64, QLatin1Char('a')),
                              const QString &host = QStringLiteral("192.168.1.20")) {
    return quaylet::QrPeer(id, QStringLiteral("Device ") + id, platform, host, fingerprint, {host}, 42443, farFuture());
}

// A main window content with English texts on a fake clock, the way the
// screens see it.
class ScreenFixture : public ::testing::Test {
protected:
    platform::FakeClock clock;
    QWidget *home = new QWidget;
    // windowSize is read through the lambda below each time, so a test can change it after the
    // scope is built.
    QSize windowSize{1280, 820};
    // reduceMotion always answers true, and windowSize returns the fixture's current windowSize.
    quaylet::ScreenScope scope{home, clock, {QStringLiteral("en")},
                               {.reduceMotion = [] { return std::optional<bool>(true); },
                                .windowSize = [this] { return windowSize; }}};

    void SetUp() override {
        scope.resize(900, 700);
        scope.show();
    }
    template <typename T>
    static T *child(const QObject *parent, const QString &name) { return parent->findChild<T *>(name); }
    // The words of a label, without the isolate marks around names.
    static QString text(const QObject *parent, const QString &name) {
        auto *label = child<QLabel>(parent, name);
        return label ? quaylet::withoutIsolates(label->text()) : QStringLiteral("<none>");
    }
    // Hidden dialogs that still exist are skipped, and the first visible one under the scope is
    // returned; the result is nullptr when none is showing.
    QDialog *openDialog() const {
        for (QDialog *dialog : scope.findChildren<QDialog *>()) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
};

} // namespace devicescreens
