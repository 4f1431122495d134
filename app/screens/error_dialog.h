#pragma once

#include <QString>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quaylet {

class AppDialog;
struct LocalFile;
struct ReceiptExportResult;

// The suggested action for a failure of unknown cause, chosen by its kind:
// network (and time-outs), file system, a channel error about permissions,
// anything else. Never fails.
QString suggestedActionForError(const std::exception_ptr &error);

// The error text the dialog shows beside `message`: the error's text without
// surrounding white space, or empty when it is empty or `message` already
// holds it word for word.
QString shownErrorText(const std::exception_ptr &error, const QString &message);

// The error dialog, built but not shown (the gallery and tests look at it).
AppDialog *buildActionableErrorDialog(QWidget *context, const std::exception_ptr &error, const QString &message,
                                      const std::optional<QString> &suggestedAction = std::nullopt);

// Shows what failed, the failure's own text and a suggested action (the
// caller's, else suggestedActionForError); completes once the dialog closed by
// OK or by dismissal.
QCoro::Task<void> showActionableError(QWidget *context, std::exception_ptr error, QString message,
                                      std::optional<QString> suggestedAction = std::nullopt);

// A transient note at the bottom of the window `context` lies in; returns at once.
void showNote(QWidget *context, const QString &text);

// The outcome of a move of received files: a note with the summary, or a
// dialog listing the failures when there are any.
AppDialog *buildReceiptMoveFailedDialog(QWidget *context, const ReceiptExportResult &result);
QCoro::Task<void> showReceiptMoveResult(QWidget *context, ReceiptExportResult result);

// Asks before received files are deleted: true only when the user chose Delete.
AppDialog *buildDeleteReceiptsDialog(QWidget *context, const QList<LocalFile> &files);
QCoro::Task<bool> confirmDeleteReceipts(QWidget *context, QList<LocalFile> files);

} // namespace quaylet
