#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quaylet {

class AppDialog;

// The device-name dialog, built but not shown: the current name in a field
// that has the focus, a hint and a line of help under it; Save closes it with
// the text as typed (Accepted), Cancel and Escape without it. Enter in the
// field does not close it.
AppDialog *buildDeviceNameDialog(QWidget *context, const QString &initial);
// Shows it; the typed text, or none when it was cancelled or dismissed.
QCoro::Task<std::optional<QString>> askDeviceName(QWidget *context, QString initial);

// The question before the connection identity is made anew: Cancel or a red
// filled Reset (Accepted).
AppDialog *buildResetConnectionDialog(QWidget *context);
// True only when the user chose Reset; Cancel and dismissal answer false.
QCoro::Task<bool> confirmResetConnection(QWidget *context);

} // namespace quaylet
