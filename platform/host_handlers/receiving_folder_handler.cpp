/*
 * Keeps the receiving folder as a path text under one key of the shared QSettings. "choose" awaits
 * the picker and, when asked to, stores the cleaned path. "remember" stores a path the application
 * gives, and "restore" reads the path back. Each write is synced at once and undone if the sync
 * fails, so a failed save leaves the earlier value in force.
 */
#include "platform/host_handlers/receiving_folder_handler.h"

#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QDir>
#include <QSettings>

namespace platform {
namespace {

ChannelReply settingsError(const QSettings &settings, const QString &what) {
    const QString file = settings.fileName();
    // A FormatError means the file could not be parsed; any other failed status is reported as
    // unwritable.
    const QString cause = settings.status() == QSettings::FormatError
                              ? QStringLiteral("the settings file %1 is damaged").arg(file)
                              : QStringLiteral("the settings file %1 cannot be written").arg(file);
    return ChannelReply::error(QString::fromLatin1(receivingFolderErrorCode), what + QStringLiteral(": ") + cause + '.');
}

void remember(const std::shared_ptr<QSettings> &settings, const QString &folder, const ReplySink &reply) {
    const QString key = QString::fromLatin1(receivingFolderSettingsKey);
    const QVariant earlier = settings->value(key);
    settings->setValue(key, folder);
    // Syncing right away brings out a write failure while the reply can still report it.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        // The choice was not saved, so the earlier one stays in force.
        if (earlier.isValid()) {
            settings->setValue(key, earlier);
        } else {
            settings->remove(key);
        }
        reply(settingsError(*settings, QStringLiteral("Could not remember the receiving folder")));
        return;
    }
    reply(ChannelReply::success(folder));
}

QCoro::Task<void> choose(std::shared_ptr<QSettings> settings, std::shared_ptr<FolderPicker> picker, bool keep,
                         ReplySink reply) {
    std::optional<QString> folder;
    try {
        // A missing picker is thrown as an error, so it replies through the same path as a failing
        // dialog.
        if (!picker) throw StateError(QStringLiteral("no folder dialog is available"));
        folder = co_await picker->chooseFolder();
    } catch (...) {
        reply(ChannelReply::error(QString::fromLatin1(receivingFolderErrorCode),
                                  describeError(std::current_exception())));
        co_return;
    }
    // A cancelled dialog replies success with no value and changes nothing.
    if (!folder) {
        reply(ChannelReply::success());
        co_return;
    }
    // cleanPath drops redundant separators and "." or ".." parts; for example, /home/a/../b/
    // becomes /home/b.
    const QString chosen = QDir::cleanPath(*folder);
    if (keep) {
        remember(settings, chosen, reply);
    } else {
        reply(ChannelReply::success(chosen));
    }
}

// The folder a "choose" without remembering gave, once the application has
// carried the received files into it.
void rememberGiven(const std::shared_ptr<QSettings> &settings, const QVariantMap &arguments, const ReplySink &reply) {
    const QVariant path = arguments.value(QStringLiteral("path"));
    const QString folder = path.typeId() == QMetaType::QString ? path.toString() : QString();
    // Only a non-empty absolute path is stored, since a relative one would depend on the working
    // directory.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        reply(ChannelReply::error(QString::fromLatin1(receivingFolderErrorCode),
                                  QStringLiteral("No receiving folder to remember was given.")));
        return;
    }
    remember(settings, QDir::cleanPath(folder), reply);
}

void restore(QSettings &settings, const ReplySink &reply) {
    // Syncing first picks up changes made to the file since it was last read, and sets the status
    // checked next.
    settings.sync();
    if (settings.status() == QSettings::FormatError) {
        reply(settingsError(settings, QStringLiteral("Could not read the saved receiving folder")));
        return;
    }
    const QVariant saved = settings.value(QString::fromLatin1(receivingFolderSettingsKey));
    // When nothing has been saved yet, the reply is success with no value, not an error.
    if (!saved.isValid()) {
        reply(ChannelReply::success());
        return;
    }
    const QString folder = saved.typeId() == QMetaType::QString ? saved.toString() : QString();
    // A stored value that is not an absolute path text is reported as unreadable rather than
    // returned.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        reply(ChannelReply::error(QString::fromLatin1(receivingFolderErrorCode),
                                  QStringLiteral("The saved receiving folder in %1 cannot be read.")
                                      .arg(settings.fileName())));
        return;
    }
    reply(ChannelReply::success(folder));
}

} // namespace

MethodHandler makeReceivingFolderHandler(std::shared_ptr<QSettings> settings, std::shared_ptr<FolderPicker> picker) {
    return [settings, picker](const MethodCall &call, ReplySink reply) {
        if (call.method == QLatin1String("choose")) {
            const QVariant keep = call.argumentMap().value(QStringLiteral("remember"));
            // "remember" defaults to true when the argument is missing or is not a boolean.
            choose(settings, picker, keep.typeId() == QMetaType::Bool ? keep.toBool() : true, std::move(reply));
        } else if (call.method == QLatin1String("remember")) {
            rememberGiven(settings, call.argumentMap(), reply);
        } else if (call.method == QLatin1String("restore")) {
            restore(*settings, reply);
        } else {
            reply(ChannelReply::notImplemented());
        }
    };
}

} // namespace platform
