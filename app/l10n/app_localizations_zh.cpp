/*
 * Supplies the app's Chinese text as overrides of AppLocalizations, and registers a factory for it
 * under the key "zh" during static initialization so the registry can build it by locale name.
 * Most methods return fixed UTF-16 literals. Five labels reuse the toolkit's own Chinese strings
 * through a lookup that is cached after its first use. Messages that carry values fill {name}
 * placeholders through formatMessage, and counted messages go through plural. Each method is const
 * and builds its string when called, so once an instance exists its messages can be requested in
 * any order.
 */
#include "app/l10n/app_localizations_zh.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Keeping the result in a namespace-scope constant makes the registration run while this
// translation unit is statically initialized, with no call needed from elsewhere; maybe_unused
// only silences the warning about the otherwise unread flag. The language does not order this
// initializer against initializers in other translation units.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"zh", &createAppLocalizations<AppLocalizationsZh>);

// Returns the toolkit's Chinese label set, looked up on the first call only: the function-local
// static is initialized once, thread-safely under C++11 rules, and later calls reuse the same
// reference. Binding a reference requires the object that toolkitLabels returns to outlive every
// later call. Because the lookup waits for first use, it does not run during static initialization
// alongside the registration above.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"zh");
    return own;
}

} // namespace

// Forwards the locale name to the base constructor, moved rather than copied; this class sets up
// nothing else.
AppLocalizationsZh::AppLocalizationsZh(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Fixed labels are written as u"..."_s literals from Qt::StringLiterals, which yield a QString
// straight from UTF-16 text with no runtime conversion from another encoding.
QString AppLocalizationsZh::actionAccept() const { return u"接受"_s; }
// Cancel, close, delete, select-all and the refresh tooltip return toolkit labels instead of
// literals, so these five wordings have one source in the toolkit label set rather than a separate
// copy here.
QString AppLocalizationsZh::actionCancel() const { return labels().cancel; }
QString AppLocalizationsZh::actionChange() const { return u"更改"_s; }
QString AppLocalizationsZh::actionClear() const { return u"清除"_s; }
// Close maps to the toolkit's dismiss label, not to a separate close entry.
QString AppLocalizationsZh::actionClose() const { return labels().dismiss; }
QString AppLocalizationsZh::actionConnect() const { return u"连接"_s; }
// The toolkit field is named deleteLabel because delete is a C++ keyword and cannot name a member.
QString AppLocalizationsZh::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsZh::actionDeny() const { return u"拒绝"_s; }
QString AppLocalizationsZh::actionDeselectAll() const { return u"取消全选"_s; }
QString AppLocalizationsZh::actionFiles() const { return u"文件"_s; }
QString AppLocalizationsZh::actionFilesInstead() const { return u"改用文件"_s; }
QString AppLocalizationsZh::actionFolder() const { return u"文件夹"_s; }
QString AppLocalizationsZh::actionMoveSelected() const { return u"移动所选项"_s; }
// Plain literal with no placeholders, like every action label here that does not come from the
// toolkit.
QString AppLocalizationsZh::actionOk() const { return u"确定"_s; }
QString AppLocalizationsZh::actionOpenSettings() const { return u"打开设置"_s; }
QString AppLocalizationsZh::actionReset() const { return u"重置"_s; }
QString AppLocalizationsZh::actionResume() const { return u"继续"_s; }
QString AppLocalizationsZh::actionSave() const { return u"保存"_s; }
QString AppLocalizationsZh::actionScanNetwork() const { return u"扫描此网络"_s; }
// Select-all comes from the toolkit set, but its counterpart actionDeselectAll above is a literal
// of its own.
QString AppLocalizationsZh::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsZh::actionSelectFiles() const { return u"选择文件"_s; }
QString AppLocalizationsZh::actionSelectFolder() const { return u"选择文件夹"_s; }
QString AppLocalizationsZh::actionSend() const { return u"发送"_s; }
QString AppLocalizationsZh::actionTest() const { return u"测试"_s; }
QString AppLocalizationsZh::actionTryAgain() const { return u"重试"_s; }
// The literal is split across lines only for its length. The returned text has no placeholders, so
// nothing is substituted.
QString AppLocalizationsZh::androidBackgroundStopped() const {
    return u"Android 已停止让 Quaylet 在后台保持运行，在你重新打开应用之前，无法向此设备发送文件。"_s;
}
QString AppLocalizationsZh::anyDeviceDownload() const { return u"另一台设备上还没有 Quaylet？请在那台设备上下载："_s; }
QString AppLocalizationsZh::anyDeviceLinux() const { return u"各主流 Linux 发行版同样适用。"_s; }
QString AppLocalizationsZh::anyDeviceWorks() const {
    return u"适用于任何设备和任何系统版本——iPhone、Android、Mac、Windows 和 Linux，无论新旧。"_s;
}
QString AppLocalizationsZh::bleHint() const { return u"在接收设备上打开 Quaylet 并开启接收。蓝牙发现会自动开始。"_s; }
QString AppLocalizationsZh::bleScanning() const { return u"正在扫描附近的接收设备"_s; }
QString AppLocalizationsZh::bleTitle() const { return u"查找 Quaylet 设备"_s; }
QString AppLocalizationsZh::bleUnavailable() const { return u"蓝牙不可用。请打开蓝牙，并允许 Quaylet 访问蓝牙。"_s; }
QString AppLocalizationsZh::bleWaiting() const { return u"暂未发现设备。请让接收设备上的 Quaylet 保持打开，并确认那里已开启接收。接收二维码也始终可用。"_s; }
QString AppLocalizationsZh::chooseFileFirst() const { return u"请先至少选择一个文件。"_s; }
// Builds the text by passing a template and a name-to-value map to formatMessage, which fills
// {device}; the \n\n keeps a blank line between the request and the warning. For the device 书房电脑
// the result starts with 书房电脑 想要连接到此设备。
QString AppLocalizationsZh::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} 想要连接到此设备。\n\n如果你接受，它就可以向这里发送文件，你也可以向它发送文件。请只接受你认识的设备。", {{u"device", device}});
}
QString AppLocalizationsZh::connectRequestTitle() const { return u"连接请求"_s; }
// The relative-date words are fixed literals; no date value is passed in or formatted here.
QString AppLocalizationsZh::dateToday() const { return u"今天"_s; }
QString AppLocalizationsZh::dateYesterday() const { return u"昨天"_s; }
// The error text is inserted unchanged after the full-width colon, so the caller supplies the
// detail already worded.
QString AppLocalizationsZh::deleteFailed(const QString &error) const {
    return formatMessage(u"无法删除文件：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::deleteReceivedMany() const { return u"这些文件将从 Quaylet 接收记录中永久移除。"_s; }
// The curly quotes around {name} are part of the template, so the caller passes the bare file
// name.
QString AppLocalizationsZh::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}”将从 Quaylet 接收记录中永久移除。", {{u"name", name}});
}
// Only the other form is given because Chinese wording does not change with number. The count is
// passed once to choose the form and again as the {count} value; for a count of 3 the result is
// 要删除 3 个已接收的文件吗？
QString AppLocalizationsZh::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.other = u"要删除 {count} 个已接收的文件吗？"}, {{u"count", count}});
}
QString AppLocalizationsZh::deviceActionHelp() const { return u"使用扫描、附近、网络或二维码连接另一台设备。"_s; }
QString AppLocalizationsZh::deviceGettingReady() const { return u"此设备仍在准备中，请稍后再试。"_s; }
QString AppLocalizationsZh::deviceNameHelper() const { return u"显示在二维码和蓝牙发现中。"_s; }
QString AppLocalizationsZh::deviceNameHint() const { return u"例如：我的手机"_s; }
QString AppLocalizationsZh::deviceNameTitle() const { return u"设备名称"_s; }
QString AppLocalizationsZh::deviceNameUpdated() const { return u"设备名称已更新。请显示新的二维码来分享它。"_s; }
QString AppLocalizationsZh::deviceNearbyText() const { return u"附近"_s; }
QString AppLocalizationsZh::deviceNearbyTooltip() const { return u"通过蓝牙查找附近的 Quaylet 设备"_s; }
QString AppLocalizationsZh::deviceNetworkText() const { return u"网络"_s; }
QString AppLocalizationsZh::deviceNetworkTooltip() const { return u"在此网络中扫描 Quaylet 接收设备"_s; }
QString AppLocalizationsZh::devicesTitle() const { return u"设备"_s; }
// Same single-form pattern as deleteReceivedTitle; a count of 2 yields 已移除 2 台过期设备。
QString AppLocalizationsZh::expiredRemoved(quint64 count) const {
    return plural(count, {.other = u"已移除 {count} 台过期设备。"}, {{u"count", count}});
}
// Count fills {count} and also selects the plural form, here always the other form; 5 gives 已删除 5
// 个文件。
QString AppLocalizationsZh::filesDeleted(quint64 count) const {
    return plural(count, {.other = u"已删除 {count} 个文件。"}, {{u"count", count}});
}
// Filter labels are fixed literals. filterVideos and mediaLabelVideo return the same text but stay
// separate messages.
QString AppLocalizationsZh::filterAll() const { return u"全部"_s; }
QString AppLocalizationsZh::filterAudio() const { return u"音频"_s; }
QString AppLocalizationsZh::filterDocs() const { return u"文档"_s; }
QString AppLocalizationsZh::filterQuayletAlbum() const { return u"Quaylet 相册"_s; }
QString AppLocalizationsZh::filterVideos() const { return u"视频"_s; }
QString AppLocalizationsZh::folderEmpty() const { return u"该文件夹中没有可发送的文件。"_s; }
// Same error-insertion pattern as deleteFailed, with the caller's text after the full-width colon.
QString AppLocalizationsZh::folderFailed(const QString &error) const {
    return formatMessage(u"无法读取该文件夹：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::folderPickTitle() const { return u"选择要发送的文件夹"_s; }
QString AppLocalizationsZh::folderPickerFailed() const { return u"无法打开文件夹选择器。"_s; }
// Two values fill the template: count chooses the form and fills {count}, and folder fills
// {folder}. With a count of 12 and the folder 照片 the text is 文件夹“照片”已就绪——12 个文件。
QString AppLocalizationsZh::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.other = u"文件夹“{folder}”已就绪——{count} 个文件。"}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsZh::identityExpired() const { return u"此设备的身份已过期。请扫描它的新二维码。"_s; }
QString AppLocalizationsZh::libraryMore() const { return u"选择其他类别即可查看图库中的其余内容。"_s; }
QString AppLocalizationsZh::mediaLabelPhoto() const { return u"照片"_s; }
QString AppLocalizationsZh::mediaLabelVideo() const { return u"视频"_s; }
QString AppLocalizationsZh::menuEditDeviceName() const { return u"编辑设备名称"_s; }
QString AppLocalizationsZh::menuGridView() const { return u"网格视图"_s; }
QString AppLocalizationsZh::menuListView() const { return u"列表视图"_s; }
// Follows the same template-and-map pattern as the other failure messages, with only {error} to
// fill.
QString AppLocalizationsZh::moveFailed(const QString &error) const {
    return formatMessage(u"无法移动文件：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::moveFailedTitle() const { return u"部分文件无法移动"_s; }
// Each of the three move summaries takes its own count and fills only its own {count}, so the
// gallery, kept and moved totals are worded separately.
QString AppLocalizationsZh::moveSummaryGallery(quint64 count) const {
    return plural(count, {.other = u"{count} 个已在相册中，因此没有重复保存。"}, {{u"count", count}});
}
QString AppLocalizationsZh::moveSummaryKept(quint64 count) const {
    return plural(count, {.other = u"{count} 个非媒体文件保留在“已接收”中。"}, {{u"count", count}});
}
QString AppLocalizationsZh::moveSummaryMoved(quint64 count) const {
    return plural(count, {.other = u"已移动 {count} 个文件。"}, {{u"count", count}});
}
QString AppLocalizationsZh::moveToFolder() const { return u"移动到文件夹"_s; }
QString AppLocalizationsZh::myFilesTitle() const { return u"我的文件"_s; }
QString AppLocalizationsZh::navReceived() const { return u"已接收"_s; }
// Returns the same text as myFilesTitle, so the two read alike.
QString AppLocalizationsZh::navSend() const { return u"我的文件"_s; }
QString AppLocalizationsZh::navTransfers() const { return u"传输"_s; }
// The device name fills {device} in the middle of the sentence, ahead of the instruction to accept
// on that device.
QString AppLocalizationsZh::networkAsked(const QString &device) const {
    return formatMessage(u"已请求 {device} 连接——请在该设备上接受。", {{u"device", device}});
}
QString AppLocalizationsZh::networkDevicesTitle() const { return u"此网络中的设备"_s; }
QString AppLocalizationsZh::networkFailed() const { return u"无法扫描此网络。"_s; }
QString AppLocalizationsZh::networkLooking() const { return u"正在此网络中查找 Quaylet 设备…"_s; }
// Only {device} is filled; for 书房电脑 the text is 书房电脑 没有响应。
QString AppLocalizationsZh::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} 没有响应。", {{u"device", device}});
}
QString AppLocalizationsZh::networkNone() const { return u"此网络中没有 Quaylet 设备响应。"_s; }
QString AppLocalizationsZh::networkShort() const { return u"此网络"_s; }
QString AppLocalizationsZh::noDevicesYet() const { return u"尚未连接任何设备。请扫描二维码或查找附近的设备。"_s; }
QString AppLocalizationsZh::openFolderFailed(const QString &error) const {
    return formatMessage(u"无法打开文件夹：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::pairBody() const { return u"选择两台无法互相发现的设备。此设备会把双方的信息转交给对方，因此它们都不需要自己的摄像头或蓝牙。"_s; }
// first and second fill the template in that order, so swapping the arguments swaps the two names
// in the sentence.
QString AppLocalizationsZh::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} 和 {second} 现在可以互相看到了。", {{u"first", first}, {u"second", second}});
}
// Uses the same two placeholders as pairDone, with the same meaning for first and second.
QString AppLocalizationsZh::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"无法连接 {first} 或 {second}。请在两台设备上都打开 Quaylet，并让它们保持在此网络中。", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsZh::pairNotReady() const { return u"此设备仍在启动中，请稍后再试。"_s; }
QString AppLocalizationsZh::pairTitle() const { return u"连接两台设备"_s; }
// Single {device} placeholder, filled through formatMessage like the other per-device notices.
QString AppLocalizationsZh::peerPinned(const QString &device) const {
    return formatMessage(u"{device} 已准备好进行固定连接。", {{u"device", device}});
}
QString AppLocalizationsZh::peerCertificateChanged() const { return u"证书已更改 — 请重新连接后发送"_s; }
QString AppLocalizationsZh::peerPinnedReady() const { return u"已固定，可以发送"_s; }
QString AppLocalizationsZh::peerRemoved(const QString &device) const {
    return formatMessage(u"已移除 {device}。", {{u"device", device}});
}
// The device name is inserted before the dash and the rest of the text is fixed.
QString AppLocalizationsZh::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} 已响应——证书固定已验证。", {{u"device", device}});
}
QString AppLocalizationsZh::permissionPhotos() const { return u"照片"_s; }
QString AppLocalizationsZh::photoAllow() const { return u"允许访问照片"_s; }
// Split across lines only for its length; the text has no placeholders.
QString AppLocalizationsZh::photoAskMessage() const {
    return u"允许 Quaylet 读取你的照片图库后，你的照片和视频会显示在这里，随时可以发送。在你发送之前，任何内容都不会离开此设备。"_s;
}
QString AppLocalizationsZh::photoAskTitle() const { return u"从这部手机发送照片"_s; }
QString AppLocalizationsZh::photoChooseMore() const { return u"选择更多"_s; }
QString AppLocalizationsZh::photoLimited() const { return u"只显示你已共享的照片。"_s; }
QString AppLocalizationsZh::photoNoneAlbumMessage() const { return u"Quaylet 接收的照片和视频会存入“照片”或“图库”中的这个相册。"_s; }
QString AppLocalizationsZh::photoNoneAlbumTitle() const { return u"Quaylet 相册中还没有内容"_s; }
QString AppLocalizationsZh::photoNoneFilterMessage() const { return u"试试其他筛选条件，或浏览文件来发送其他内容。"_s; }
QString AppLocalizationsZh::photoNoneMessage() const { return u"此照片图库中还没有内容。你仍可以浏览文件来发送。"_s; }
QString AppLocalizationsZh::photoNonePhotos() const { return u"未找到照片"_s; }
QString AppLocalizationsZh::photoNoneTitle() const { return u"未找到照片或视频"_s; }
QString AppLocalizationsZh::photoNoneVideos() const { return u"未找到视频"_s; }
QString AppLocalizationsZh::photoOffMessage() const { return u"Quaylet 无法访问你的照片图库。请在设置中开启照片访问权限，或通过其他方式选择文件。"_s; }
QString AppLocalizationsZh::photoOffTitle() const { return u"照片访问权限已关闭"_s; }
QString AppLocalizationsZh::photoUnavailableDesk() const { return u"这台电脑没有可读取的照片图库。请改为选择要发送的文件。"_s; }
QString AppLocalizationsZh::photoUnavailableMessage() const { return u"此平台没有可读取的照片图库。请使用“文件”选择要发送的内容。"_s; }
QString AppLocalizationsZh::photoUnavailableTitle() const { return u"此处无法使用照片图库"_s; }
// The caller's error text follows the full-width colon unchanged.
QString AppLocalizationsZh::pickFailed(const QString &error) const {
    return formatMessage(u"无法打开文件选择器：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::privacyTitle() const { return u"隐私与免责声明"_s; }
// Uses formatMessage rather than plural because the percent sign needs no form for number; 42
// gives 42%. The value is inserted as given, with no clamping to the range 0 to 100.
QString AppLocalizationsZh::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsZh::readyToConnect() const { return u"可以连接"_s; }
QString AppLocalizationsZh::receiveCodeOff() const { return u"显示此代码前，请先开启接收。"_s; }
QString AppLocalizationsZh::receiveCodeScan() const { return u"请让另一台设备扫描此代码。"_s; }
// Same error pattern as the other failure messages, with {error} as the only value.
QString AppLocalizationsZh::receiveFailed(const QString &error) const {
    return formatMessage(u"无法开始接收：{error}", {{u"error", error}});
}
QString AppLocalizationsZh::receiveHint() const { return u"请在另一台设备上从 Quaylet 内扫描此代码。相机应用只能将其显示为文本。"_s; }
QString AppLocalizationsZh::receiveTitle() const { return u"接收文件"_s; }
QString AppLocalizationsZh::receivedEmpty() const { return u"这里还没有内容"_s; }
QString AppLocalizationsZh::receivedEmptyHint() const { return u"你收到的文件会出现在这里，可随时转发。"_s; }
// Unlike the other counted messages, this calls formatMessage directly, without plural; 2 gives
// 已选择 2 项.
QString AppLocalizationsZh::receivedSelected(quint64 count) const {
    return formatMessage(u"已选择 {count} 项", {{u"count", count}});
}
QString AppLocalizationsZh::receivedTitle() const { return u"已接收的文件"_s; }
QString AppLocalizationsZh::receivingOff() const { return u"接收已关闭"_s; }
QString AppLocalizationsZh::receivingOffNote() const { return u"接收已关闭。此设备不再接收文件。"_s; }
QString AppLocalizationsZh::receivingOffQr() const { return u"接收已关闭。请先开启接收，再显示你的二维码。"_s; }
QString AppLocalizationsZh::receivingOn() const { return u"接收已开启"_s; }
QString AppLocalizationsZh::receivingOnNote() const { return u"接收已开启。此设备可以再次接收文件。"_s; }
QString AppLocalizationsZh::receivingUnavailable() const { return u"目前无法接收。请关闭此网络中其他正在运行的 Quaylet，然后重新打开。"_s; }
QString AppLocalizationsZh::removeFromList() const { return u"从列表中移除"_s; }
QString AppLocalizationsZh::resetAction() const { return u"重置连接"_s; }
// The \n\n separates the paragraph about the new certificate from the paragraph about the cleared
// device list.
QString AppLocalizationsZh::resetBody() const {
    return u"此设备将获得一个全新的证书。其他设备将无法再识别出它是同一台设备，因此需要重新与它配对——扫描接收代码，或使用“连接两台设备”。\n\n此设备上的设备列表也会被清空，之后只会保留你从现在起配对的设备。"_s;
}
QString AppLocalizationsZh::resetDone() const { return u"连接已重置。请重新配对其他设备以发送或接收文件。"_s; }
QString AppLocalizationsZh::resetFailed() const { return u"无法重置连接，请重试。"_s; }
QString AppLocalizationsZh::resetTitle() const { return u"要重置连接吗？"_s; }
QString AppLocalizationsZh::resumeChooseFiles() const { return u"请重新选择这些文件，然后发送以继续。"_s; }
QString AppLocalizationsZh::resumePair() const { return u"请重新与该设备配对，然后发送。"_s; }
QString AppLocalizationsZh::scanHint() const { return u"将 Quaylet 二维码置于框内中央"_s; }
QString AppLocalizationsZh::scanTitle() const { return u"扫描 Quaylet 代码"_s; }
QString AppLocalizationsZh::selectADevice() const { return u"选择设备"_s; }
QString AppLocalizationsZh::sendDeviceLabel() const { return u"设备"_s; }
// size arrives already formatted as text and sits inside full-width parentheses; a count of 3 with
// size 12 MB gives 发送 3 个文件（12 MB）.
QString AppLocalizationsZh::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.other = u"发送 {count} 个文件（{size}）"}, {{u"count", count}, {u"size", size}});
}
// Same wording as sendFilesAction without the size part, so only count is passed and filled.
QString AppLocalizationsZh::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.other = u"发送 {count} 个文件"}, {{u"count", count}});
}
QString AppLocalizationsZh::sendFindNearby() const { return u"查找附近的 Quaylet 设备"_s; }
QString AppLocalizationsZh::sendNoDevices() const { return u"还没有 Quaylet 设备"_s; }
QString AppLocalizationsZh::sendNoFiles() const { return u"没有可发送的文件。"_s; }
QString AppLocalizationsZh::sendPopupHint() const { return u"在另一台设备上打开 Quaylet 并开启接收，然后在附近查找它、扫描它的代码，或在此网络中查找它。"_s; }
QString AppLocalizationsZh::sendToDevice() const { return u"发送到设备"_s; }
// Count both selects the single other form and fills {count}; 4 gives 4 个共享文件已可发送。
QString AppLocalizationsZh::sharedReady(quint64 count) const {
    return plural(count, {.other = u"{count} 个共享文件已可发送。"}, {{u"count", count}});
}
QString AppLocalizationsZh::showReceiveCode() const { return u"显示接收代码"_s; }
QString AppLocalizationsZh::syncAdd() const { return u"添加同步"_s; }
QString AppLocalizationsZh::syncDelete() const { return u"删除同步"_s; }
// The device name fills {device} in the first sentence; the second sentence is fixed.
QString AppLocalizationsZh::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"在网络中找到了 {device}。同步目标已更新。", {{u"device", device}});
}
// The 5 is literal text, not a placeholder; only {device} is filled.
QString AppLocalizationsZh::syncRetryScan(const QString &device) const {
    return formatMessage(u"同步尝试 5 次后仍无法连接 {device}。正在扫描网络。", {{u"device", device}});
}
// size is already formatted by the caller and is inserted unchanged after the verb.
QString AppLocalizationsZh::syncTransferred(const QString &size) const {
    return formatMessage(u"已传输 {size}", {{u"size", size}});
}
QString AppLocalizationsZh::syncWholeMedia() const { return u"整个照片/图库"_s; }
QString AppLocalizationsZh::testingConnection() const { return u"正在测试连接…"_s; }
QString AppLocalizationsZh::thisDeviceQr() const { return u"这是此设备的二维码。"_s; }
QString AppLocalizationsZh::tooltipDetailView() const { return u"详细信息视图"_s; }
QString AppLocalizationsZh::tooltipOpenFolder() const { return u"打开文件夹"_s; }
// The tooltip reuses the toolkit's refresh label through the cached lookup instead of a literal.
QString AppLocalizationsZh::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsZh::tooltipThumbnailView() const { return u"缩略图视图"_s; }
QString AppLocalizationsZh::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"传输完成——{item} 已在 {device} 上。", {{u"item", item}, {u"device", device}});
}
// Fixed text with no placeholders, the last of the Chinese overrides.
QString AppLocalizationsZh::transfersEmpty() const { return u"已完成的传输会显示在这里。"_s; }

} // namespace quaylet
