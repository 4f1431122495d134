/*
 * Builds and shows two modal AppDialogs: one edits the device name, the other confirms resetting
 * the connection. Each build function only assembles the title, text, fields and buttons and
 * returns the dialog unshown, so it can be inspected before use. Each matching coroutine shows its
 * dialog through showAppDialog and turns the result code into a plain answer: an optional name, or
 * a bool.
 */
#include "app/screens/receiving_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/app_dialog.h"
#include "app/screens/theme_scheme.h"
#include "platform/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Fill of the Reset button; its hover shade is derived from it with darker(112).
constexpr QRgb resetRed = 0xFFB3261E;

} // namespace

AppDialog *buildDeviceNameDialog(QWidget *context, const QString &initial) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("deviceNameDialog"));
    dialog->setTitle(l10n.deviceNameTitle());
    auto *field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("deviceNameField"));
    field->setPlaceholderText(l10n.deviceNameHint());
    field->setMinimumWidth(260);
    // The focused border is 1 px thicker, so the padding shrinks by 1 px on each side and the text
    // does not shift when focus arrives.
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 8px 10px; border: 1px solid %1; border-radius: 8px; "
                                        "font-size: 15px; background: %2; color: %3; }"
                                        "QLineEdit:focus { border: 2px solid %4; padding: 7px 9px; }")
                             .arg(QColor::fromRgba(scheme::outline).name(), QColor::fromRgba(scheme::surfaceContainerLowest).name(),
                                  QColor::fromRgba(scheme::onSurface).name(), QColor::fromRgba(scheme::primary).name()));
    dialog->body()->addWidget(field);
    QLabel *helper = dialog->addParagraph(l10n.deviceNameHelper(), QStringLiteral("deviceNameHelper"));
    helper->setStyleSheet(QStringLiteral("font-size: 12px;"));
    // Cancel closes with Rejected and Save with Accepted. The result code is the only thing
    // askDeviceName checks.
    dialog->addButton(l10n.actionCancel(), QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    dialog->addButton(l10n.actionSave(), QStringLiteral("filled"), QDialog::Accepted)->setObjectName(QStringLiteral("save"));
    // Focus given to the dialog is passed on to the field.
    dialog->setFocusProxy(field);
    field->setFocus();
    return dialog;
}

QCoro::Task<std::optional<QString>> askDeviceName(QWidget *context, QString initial) {
    AppDialog *dialog = buildDeviceNameDialog(context, initial);
    // The field is deleted together with the dialog, and the lambdas below may run after that; the
    // QPointer becomes null instead of dangling.
    QPointer<QLineEdit> field = dialog->findChild<QLineEdit *>(QStringLiteral("deviceNameField"));
    // Read before the dialog deletes itself.
    QString typed;
    // accepted is emitted before the dialog deletes itself, so the text is copied out here. typed
    // lives in the coroutine frame, which stays alive while the coroutine waits for the dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, &typed] {
        if (field) typed = field->text();
    });
    // Focused once it is on screen (open() gives the focus to the dialog).
    QTimer::singleShot(0, field, [field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
    const int result = co_await showAppDialog(dialog);
    // Any result other than Accepted, including Cancel and Escape, yields no name.
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return typed;
}

AppDialog *buildResetConnectionDialog(QWidget *context) {
    const AppLocalizations &l10n = AppLocalizations::of(context);
    auto *dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("resetConnection"));
    dialog->setTitle(l10n.resetTitle());
    dialog->addParagraph(l10n.resetBody(), QStringLiteral("resetBody"));
    dialog->addButton(l10n.actionCancel(), QString(), QDialog::Rejected)->setObjectName(QStringLiteral("cancel"));
    QPushButton *reset = dialog->addButton(l10n.actionReset(), QStringLiteral("filled"), QDialog::Accepted);
    reset->setObjectName(QStringLiteral("reset"));
    // White text on the red fill; hover darkens the fill by 12%.
    reset->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; } QPushButton:hover { background: %2; }")
                             .arg(QColor::fromRgba(resetRed).name(), QColor::fromRgba(resetRed).darker(112).name()));
    return dialog;
}

QCoro::Task<bool> confirmResetConnection(QWidget *context) {
    const int result = co_await showAppDialog(buildResetConnectionDialog(context));
    // Only Accepted, from the Reset button, answers true.
    co_return result == QDialog::Accepted;
}

} // namespace quaylet
