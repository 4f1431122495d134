/*
 * Builds and shows the app's dialogs for a failure, for the outcome of moving received files, and
 * for confirming that received files are deleted. Each dialog has a build function that returns an
 * AppDialog not yet shown, and a coroutine that passes it to showAppDialog and awaits its close.
 * The failure dialog pairs the caller's message with the error's own text, when the message does
 * not already hold it, and a suggested action. That action is chosen by rethrowing the exception
 * and matching it against the platform's error kinds.
 */
#include "app/screens/error_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/toolkit_labels.h"
#include "app/screens/app_dialog.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/icons.h"
#include "app/screens/note_overlay.h"
#include "app/screens/peer_label.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "app/transfer/receipt_export.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <ios>

namespace quaylet {

namespace {

const QString kNetworkSuggestion = QStringLiteral(
    "Check that both devices are online and on the same network, then try again. If the problem continues, "
    "reconnect the device.");
const QString kRefusalSuggestion = QStringLiteral(
    "The other device said why it did not take the files. Change what it names, then send them again.");
const QString kFileSystemSuggestion =
    QStringLiteral("Check that the selected folder is connected and accessible, or choose another folder.");
const QString kPermissionSuggestion = QStringLiteral("Check that Quaylet may read and write that folder, then try again.");
const QString kOtherSuggestion =
    QStringLiteral("Try the action again. If it keeps failing, restart Quaylet and try once more.");

} // namespace

QString suggestedActionForError(const std::exception_ptr &error) {
    // std::rethrow_exception needs a non-null pointer, so a missing error gets the generic
    // suggestion here.
    if (!error) return kOtherSuggestion;
    try {
        // An exception matching several handlers below takes the first one listed, so
        // PeerRefusedError is tested before NetworkError.
        std::rethrow_exception(error);
    } catch (const platform::PeerRefusedError &) {
        return kRefusalSuggestion;
    } catch (const platform::NetworkError &) {
        return kNetworkSuggestion;
    } catch (const platform::FileSystemError &) {
        return kFileSystemSuggestion;
    } catch (const std::filesystem::filesystem_error &) {
        return kFileSystemSuggestion;
    } catch (const std::ios_base::failure &) {
        return kFileSystemSuggestion;
    } catch (const platform::ChannelError &channel) {
        // The code is lower-cased before the test, so a code such as "PERMISSION_DENIED" yields
        // the permission suggestion.
        if (channel.code().toLower().contains(QStringLiteral("permission"))) return kPermissionSuggestion;
        return kOtherSuggestion;
    } catch (...) {
        return kOtherSuggestion;
    }
}

QString shownErrorText(const std::exception_ptr &error, const QString &message) {
    if (!error) return {};
    const QString text = platform::describeError(error).trimmed();
    // The test is case-sensitive: with the message "Save failed: disk full", the error text "disk
    // full" is dropped, but "Disk full" would still be shown.
    if (text.isEmpty() || message.contains(text, Qt::CaseSensitive)) return {};
    return text;
}

AppDialog *buildActionableErrorDialog(QWidget *context, const std::exception_ptr &error, const QString &message,
                                      const std::optional<QString> &suggestedAction) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("actionableError"));
    dialog->titleRow()->addWidget(icons::iconLabel(icons::Icon::errorOutline, 24, QColor::fromRgba(theme::errorAccent)));
    dialog->setTitle(toolkitLabels(l10n.localeName()).alert);

    dialog->addParagraph(message, QStringLiteral("message"));
    const QString errorText = shownErrorText(error, message);
    if (!errorText.isEmpty()) {
        // The error's own text, which may quote a peer, may be copied: it
        // reads in its own direction without marks that would go along.
        QLabel *label = dialog->addParagraph(QString(), QStringLiteral("errorText"));
        setTextInOwnDirection(label, errorText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    QLabel *heading = dialog->addParagraph(QStringLiteral("Suggested action"), QStringLiteral("suggestionHeading"));
    heading->setProperty("role", QStringLiteral("titleSmall"));
    heading->setContentsMargins(0, 8, 0, 0);
    // A suggestion from the caller wins, even an empty one; only a missing value falls back to the
    // kind-based choice.
    dialog->addParagraph(suggestedAction ? *suggestedAction : suggestedActionForError(error), QStringLiteral("suggestion"));

    dialog->addButton(l10n.actionOk(), QString(), QDialog::Accepted)->setObjectName(QStringLiteral("ok"));
    return dialog;
}

QCoro::Task<void> showActionableError(QWidget *context, std::exception_ptr error, QString message,
                                      std::optional<QString> suggestedAction) {
    // The parameters are taken by value, so the coroutine frame holds its own copies while it is
    // suspended.
    co_await showAppDialog(buildActionableErrorDialog(context, error, message, suggestedAction));
}

// The note goes to the notes of the ScreenScope found for context and is not awaited.
void showNote(QWidget *context, const QString &text) { ScreenScope::of(context).notes().post(text); }

AppDialog *buildReceiptMoveFailedDialog(QWidget *context, const ReceiptExportResult &result) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("receiptMoveFailed"));
    dialog->setTitle(l10n.moveFailedTitle());
    // Each failure is a fixed English line that begins with a file's name.
    QStringList failures;
    // Each line is isolated as left-to-right, so that in a right-to-left window the file name at
    // its start keeps its order.
    for (const QString &failure : result.failures) failures << isolatedLeftToRight(failure);
    dialog->addParagraph(result.summary(l10n) + QStringLiteral("\n\n") + failures.join(QStringLiteral("\n\n")),
                         QStringLiteral("failures"));
    dialog->addButton(l10n.actionOk(), QString(), QDialog::Accepted)->setObjectName(QStringLiteral("ok"));
    return dialog;
}

QCoro::Task<void> showReceiptMoveResult(QWidget *context, ReceiptExportResult result) {
    // With no failures, only a note is posted and the task completes without a dialog.
    if (result.failures.isEmpty()) {
        showNote(context, result.summary(AppLocalizations::of(context)));
        co_return;
    }
    co_await showAppDialog(buildReceiptMoveFailedDialog(context, result));
}

AppDialog *buildDeleteReceiptsDialog(QWidget *context, const QList<LocalFile> &files) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("deleteReceipts"));
    dialog->setTitle(l10n.deleteReceivedTitle(static_cast<quint64>(files.size())));
    // An empty list takes the many-files text, so first() is reached only when there is exactly
    // one file; that file's name is isolated from the text around it.
    dialog->addParagraph(files.size() == 1 ? l10n.deleteReceivedOne(isolated(files.first().name)) : l10n.deleteReceivedMany(),
                         QStringLiteral("question"));
    dialog->addButton(l10n.actionCancel(), QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    dialog->addButton(l10n.actionDelete(), QStringLiteral("tonal"), QDialog::Accepted)->setObjectName(QStringLiteral("delete"));
    return dialog;
}

QCoro::Task<bool> confirmDeleteReceipts(QWidget *context, QList<LocalFile> files) {
    const int result = co_await showAppDialog(buildDeleteReceiptsDialog(context, files));
    // Cancel, closing the dialog, or any result other than Accepted gives false.
    co_return result == QDialog::Accepted;
}

} // namespace quaylet
