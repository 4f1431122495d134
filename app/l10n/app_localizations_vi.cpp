/*
 * Provides the Vietnamese wording for the shared message list, with each message a const override
 * of AppLocalizations. Registration under the "vi" tag, together with a factory for this class,
 * happens while the file's globals are initialized. Messages are either literals made with _s,
 * fields from the "vi" toolkit labels cached by labels(), or patterns completed by formatMessage
 * and plural from named values. Most counted messages give plural only an other form whose text
 * carries {count}, while the two sendFilesAction messages also supply a one form.
 */
#include "app/l10n/app_localizations_vi.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Registers this locale under "vi" as a side effect of initializing a constant that nothing reads.
// Because it sits in the unnamed namespace, this registered is distinct from the Turkish file's
// constant of the same name.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"vi", &createAppLocalizations<AppLocalizationsVi>);

// Caches a reference to the "vi" toolkit labels on the first call, and later calls skip the
// lookup. The static is initialized once even under concurrent first calls. The cached reference
// is used for the life of the program, so the label set it points at must remain valid while
// messages can still be requested.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"vi");
    return own;
}

} // namespace

// The header defaults the locale name to "vi", and it is moved into the base. None of the methods
// here look at the name, so the text does not depend on it.
AppLocalizationsVi::AppLocalizationsVi(QString localeName) : AppLocalizations(std::move(localeName)) {}

QString AppLocalizationsVi::actionAccept() const { return u"Chấp nhận"_s; }
// Cancel, close, select all and refresh come from the toolkit labels; every other message is
// written out in this file.
QString AppLocalizationsVi::actionCancel() const { return labels().cancel; }
QString AppLocalizationsVi::actionChange() const { return u"Thay đổi"_s; }
QString AppLocalizationsVi::actionClear() const { return u"Xóa hết"_s; }
// Close uses the labels' close field, where the Turkish file uses dismiss for the same message.
QString AppLocalizationsVi::actionClose() const { return labels().close; }
QString AppLocalizationsVi::actionConnect() const { return u"Kết nối"_s; }
// Delete is a local literal here, not the toolkit's deleteLabel field.
QString AppLocalizationsVi::actionDelete() const { return u"Xóa bỏ"_s; }
QString AppLocalizationsVi::actionDeny() const { return u"Từ chối"_s; }
QString AppLocalizationsVi::actionDeselectAll() const { return u"Bỏ chọn tất cả"_s; }
QString AppLocalizationsVi::actionFiles() const { return u"Tệp"_s; }
QString AppLocalizationsVi::actionFilesInstead() const { return u"Dùng tệp"_s; }
QString AppLocalizationsVi::actionFolder() const { return u"Thư mục"_s; }
QString AppLocalizationsVi::actionMoveSelected() const { return u"Di chuyển mục đã chọn"_s; }
QString AppLocalizationsVi::actionOk() const { return u"OK"_s; }
QString AppLocalizationsVi::actionOpenSettings() const { return u"Mở Cài đặt"_s; }
QString AppLocalizationsVi::actionReset() const { return u"Đặt lại"_s; }
QString AppLocalizationsVi::actionResume() const { return u"Tiếp tục"_s; }
QString AppLocalizationsVi::actionSave() const { return u"Lưu"_s; }
QString AppLocalizationsVi::actionScanNetwork() const { return u"Quét mạng này"_s; }
QString AppLocalizationsVi::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsVi::actionSelectFiles() const { return u"Chọn tệp"_s; }
QString AppLocalizationsVi::actionSelectFolder() const { return u"Chọn thư mục"_s; }
QString AppLocalizationsVi::actionSend() const { return u"Gửi"_s; }
QString AppLocalizationsVi::actionTest() const { return u"Kiểm tra"_s; }
QString AppLocalizationsVi::actionTryAgain() const { return u"Thử lại"_s; }
// Although split across lines in the source, the returned sentence is one literal with no line
// break.
QString AppLocalizationsVi::androidBackgroundStopped() const {
    return u"Android đã ngừng giữ Quaylet mở trong nền, nên không thể gửi đến thiết bị này cho đến khi bạn mở lại ứng dụng."_s;
}
QString AppLocalizationsVi::anyDeviceDownload() const {
    return u"Thiết bị kia chưa có Quaylet? Hãy tải về trên thiết bị đó:"_s;
}
QString AppLocalizationsVi::anyDeviceLinux() const { return u"Mọi bản phân phối Linux phổ biến cũng dùng được."_s; }
QString AppLocalizationsVi::anyDeviceWorks() const {
    return u"Hoạt động với mọi thiết bị, trên mọi phiên bản hệ điều hành — iPhone, Android, Mac, Windows và Linux, cũ hay mới."_s;
}
QString AppLocalizationsVi::bleHint() const {
    return u"Mở Quaylet trên thiết bị nhận và bật chế độ nhận. Tính năng dò tìm qua Bluetooth sẽ tự động bắt đầu."_s;
}
QString AppLocalizationsVi::bleScanning() const { return u"Đang quét các thiết bị nhận ở gần"_s; }
QString AppLocalizationsVi::bleTitle() const { return u"Tìm thiết bị Quaylet"_s; }
QString AppLocalizationsVi::bleUnavailable() const {
    return u"Bluetooth không khả dụng. Hãy bật Bluetooth và cho phép Quaylet truy cập Bluetooth."_s;
}
QString AppLocalizationsVi::bleWaiting() const {
    return u"Chưa tìm thấy gì. Hãy giữ Quaylet mở trên thiết bị nhận và kiểm tra xem chế độ nhận đã được bật ở đó chưa. Mã QR nhận cũng luôn dùng được."_s;
}
QString AppLocalizationsVi::chooseFileFirst() const { return u"Hãy chọn ít nhất một tệp trước."_s; }
// The {device} marker is matched to the u"device" key in the pair list, and the \n\n separates the
// request from the advice. For a device named Ofis the first line reads "Ofis muốn kết nối với
// thiết bị này.".
QString AppLocalizationsVi::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} muốn kết nối với thiết bị này.\n\nNếu bạn chấp nhận, thiết bị đó có thể gửi tệp đến đây và bạn cũng có thể gửi tệp cho nó. Chỉ chấp nhận thiết bị mà bạn nhận ra.", {{u"device", device}});
}
QString AppLocalizationsVi::connectRequestTitle() const { return u"Yêu cầu kết nối"_s; }
QString AppLocalizationsVi::dateToday() const { return u"Hôm nay"_s; }
QString AppLocalizationsVi::dateYesterday() const { return u"Hôm qua"_s; }
QString AppLocalizationsVi::deleteFailed(const QString &error) const {
    // Only the prefix is Vietnamese; the caller's error string fills {error} after the colon.
    return formatMessage(u"Không thể xóa tệp: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::deleteReceivedMany() const {
    return u"Các tệp này sẽ bị xóa vĩnh viễn khỏi danh sách đã nhận của Quaylet."_s;
}
// The typographic quotes around {name} belong to the literal, so the caller passes the bare file
// name.
QString AppLocalizationsVi::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}” sẽ bị xóa vĩnh viễn khỏi danh sách đã nhận của Quaylet.", {{u"name", name}});
}
// Only an other form is passed to plural, and its sentence carries the number through {count}
// rather than relying on a separate one form. A count of 6 gives "Xóa 6 tệp đã nhận?".
QString AppLocalizationsVi::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.other = u"Xóa {count} tệp đã nhận?"}, {{u"count", count}});
}
QString AppLocalizationsVi::deviceActionHelp() const {
    return u"Dùng Quét, Lân cận, Mạng hoặc QR để kết nối thiết bị khác."_s;
}
QString AppLocalizationsVi::deviceGettingReady() const {
    return u"Thiết bị này vẫn đang chuẩn bị. Hãy thử lại sau giây lát."_s;
}
QString AppLocalizationsVi::deviceNameHelper() const { return u"Hiển thị trong mã QR và khi dò tìm qua Bluetooth."_s; }
QString AppLocalizationsVi::deviceNameHint() const { return u"ví dụ: DienThoaiCuaToi"_s; }
QString AppLocalizationsVi::deviceNameTitle() const { return u"Tên thiết bị"_s; }
QString AppLocalizationsVi::deviceNameUpdated() const {
    return u"Đã cập nhật tên thiết bị. Hãy hiển thị mã QR mới để chia sẻ."_s;
}
QString AppLocalizationsVi::deviceNearbyText() const { return u"Lân cận"_s; }
QString AppLocalizationsVi::deviceNearbyTooltip() const { return u"Tìm thiết bị Quaylet ở gần qua Bluetooth"_s; }
QString AppLocalizationsVi::deviceNetworkText() const { return u"Mạng"_s; }
QString AppLocalizationsVi::deviceNetworkTooltip() const { return u"Quét mạng này để tìm thiết bị nhận Quaylet"_s; }
QString AppLocalizationsVi::devicesTitle() const { return u"Thiết bị"_s; }
// Other-only, like the delete title. A count of 3 gives "Đã xóa 3 thiết bị hết hạn.".
QString AppLocalizationsVi::expiredRemoved(quint64 count) const {
    return plural(count, {.other = u"Đã xóa {count} thiết bị hết hạn."}, {{u"count", count}});
}
// Same other-only pattern; a count of 10 gives "Đã xóa 10 tệp.".
QString AppLocalizationsVi::filesDeleted(quint64 count) const {
    return plural(count, {.other = u"Đã xóa {count} tệp."}, {{u"count", count}});
}
QString AppLocalizationsVi::filterAll() const { return u"Tất cả"_s; }
QString AppLocalizationsVi::filterAudio() const { return u"Âm thanh"_s; }
QString AppLocalizationsVi::filterDocs() const { return u"Tài liệu"_s; }
QString AppLocalizationsVi::filterQuayletAlbum() const { return u"Album Quaylet"_s; }
QString AppLocalizationsVi::filterVideos() const { return u"Video"_s; }
QString AppLocalizationsVi::folderEmpty() const { return u"Thư mục đó không có tệp nào để gửi."_s; }
QString AppLocalizationsVi::folderFailed(const QString &error) const {
    return formatMessage(u"Không thể đọc thư mục đó: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::folderPickTitle() const { return u"Chọn thư mục để gửi"_s; }
QString AppLocalizationsVi::folderPickerFailed() const { return u"Không thể mở trình chọn thư mục."_s; }
// Two named values, a quint64 count and a QString folder, share one list. A count of 3 with the
// folder Anh gives "Thư mục “Anh” đã sẵn sàng — 3 tệp.".
QString AppLocalizationsVi::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.other = u"Thư mục “{folder}” đã sẵn sàng — {count} tệp."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsVi::identityExpired() const {
    return u"Danh tính của thiết bị này đã hết hạn. Hãy quét mã QR mới của nó."_s;
}
QString AppLocalizationsVi::libraryMore() const { return u"Chọn danh mục khác để xem phần còn lại của thư viện."_s; }
QString AppLocalizationsVi::mediaLabelPhoto() const { return u"Ảnh"_s; }
QString AppLocalizationsVi::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsVi::menuEditDeviceName() const { return u"Sửa tên thiết bị"_s; }
QString AppLocalizationsVi::menuGridView() const { return u"Dạng lưới"_s; }
QString AppLocalizationsVi::menuListView() const { return u"Dạng danh sách"_s; }
QString AppLocalizationsVi::moveFailed(const QString &error) const {
    return formatMessage(u"Không thể di chuyển tệp: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::moveFailedTitle() const { return u"Không thể di chuyển một số tệp"_s; }
// The three move summaries are other-only, and each takes just its own count, so separate outcomes
// produce separate sentences.
QString AppLocalizationsVi::moveSummaryGallery(quint64 count) const {
    return plural(count, {.other = u"{count} tệp đã có sẵn trong album, nên không có gì bị lưu hai lần."}, {{u"count", count}});
}
QString AppLocalizationsVi::moveSummaryKept(quint64 count) const {
    return plural(count, {.other = u"{count} tệp không phải nội dung đa phương tiện được giữ lại trong Đã nhận."}, {{u"count", count}});
}
// A count of 4 gives "Đã di chuyển 4 tệp.".
QString AppLocalizationsVi::moveSummaryMoved(quint64 count) const {
    return plural(count, {.other = u"Đã di chuyển {count} tệp."}, {{u"count", count}});
}
QString AppLocalizationsVi::moveToFolder() const { return u"Di chuyển vào thư mục"_s; }
QString AppLocalizationsVi::myFilesTitle() const { return u"Tệp của tôi"_s; }
QString AppLocalizationsVi::navReceived() const { return u"Đã nhận"_s; }
// Shares its words with myFilesTitle but keeps its own literal, so changing one leaves the other
// as it is.
QString AppLocalizationsVi::navSend() const { return u"Tệp của tôi"_s; }
QString AppLocalizationsVi::navTransfers() const { return u"Truyền tệp"_s; }
// The device name is the only variable part; the instruction after the dash is fixed.
QString AppLocalizationsVi::networkAsked(const QString &device) const {
    return formatMessage(u"Đã gửi yêu cầu kết nối đến {device} — hãy chấp nhận trên thiết bị đó.", {{u"device", device}});
}
QString AppLocalizationsVi::networkDevicesTitle() const { return u"Thiết bị trong mạng này"_s; }
QString AppLocalizationsVi::networkFailed() const { return u"Không thể quét mạng này."_s; }
QString AppLocalizationsVi::networkLooking() const { return u"Đang tìm thiết bị Quaylet trong mạng này…"_s; }
QString AppLocalizationsVi::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} không phản hồi.", {{u"device", device}});
}
QString AppLocalizationsVi::networkNone() const { return u"Không có thiết bị Quaylet nào trong mạng này phản hồi."_s; }
QString AppLocalizationsVi::networkShort() const { return u"Mạng này"_s; }
QString AppLocalizationsVi::noDevicesYet() const {
    return u"Chưa có thiết bị nào được kết nối. Hãy quét mã QR hoặc tìm thiết bị ở gần."_s;
}
QString AppLocalizationsVi::openFolderFailed(const QString &error) const {
    return formatMessage(u"Không thể mở thư mục: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::pairBody() const {
    return u"Chọn hai thiết bị không tìm thấy nhau. Chúng sẽ nhận thông tin của nhau thông qua thiết bị này, nên không thiết bị nào cần có camera hay Bluetooth riêng."_s;
}
// first and second are filled by key, in the order the sentence places them, so swapping the
// arguments swaps the names.
QString AppLocalizationsVi::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} và {second} giờ đã có thể thấy nhau.", {{u"first", first}, {u"second", second}});
}
// Uses the same first and second keys as pairDone.
QString AppLocalizationsVi::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Không thể kết nối với {first} hoặc {second}. Hãy mở Quaylet trên cả hai và giữ chúng trong mạng này.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsVi::pairNotReady() const {
    return u"Thiết bị này vẫn đang khởi động. Hãy thử lại sau giây lát."_s;
}
QString AppLocalizationsVi::pairTitle() const { return u"Kết nối hai thiết bị"_s; }
QString AppLocalizationsVi::peerPinned(const QString &device) const {
    return formatMessage(u"{device} đã sẵn sàng cho kết nối được ghim.", {{u"device", device}});
}
QString AppLocalizationsVi::peerCertificateChanged() const { return u"Chứng chỉ đã thay đổi — kết nối lại để gửi"_s; }
QString AppLocalizationsVi::peerPinnedReady() const { return u"Đã ghim và sẵn sàng gửi"_s; }
QString AppLocalizationsVi::peerRemoved(const QString &device) const {
    return formatMessage(u"Đã xóa {device}.", {{u"device", device}});
}
QString AppLocalizationsVi::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} đã phản hồi — đã xác minh chứng chỉ ghim.", {{u"device", device}});
}
QString AppLocalizationsVi::permissionPhotos() const { return u"Ảnh"_s; }
QString AppLocalizationsVi::photoAllow() const { return u"Cho phép truy cập ảnh"_s; }
QString AppLocalizationsVi::photoAskMessage() const {
    return u"Cho phép Quaylet đọc thư viện ảnh của bạn để ảnh và video hiện ở đây, sẵn sàng để gửi. Không có gì rời khỏi thiết bị cho đến khi bạn gửi đi."_s;
}
QString AppLocalizationsVi::photoAskTitle() const { return u"Gửi ảnh từ điện thoại này"_s; }
QString AppLocalizationsVi::photoChooseMore() const { return u"Chọn thêm"_s; }
QString AppLocalizationsVi::photoLimited() const { return u"Chỉ những ảnh bạn đã chia sẻ mới hiển thị."_s; }
QString AppLocalizationsVi::photoNoneAlbumMessage() const {
    return u"Ảnh và video mà Quaylet nhận được sẽ được lưu vào album này trong Ảnh hoặc Thư viện."_s;
}
QString AppLocalizationsVi::photoNoneAlbumTitle() const { return u"Album Quaylet chưa có gì"_s; }
QString AppLocalizationsVi::photoNoneFilterMessage() const {
    return u"Hãy thử bộ lọc khác, hoặc duyệt tệp để gửi nội dung khác."_s;
}
QString AppLocalizationsVi::photoNoneMessage() const {
    return u"Thư viện ảnh này chưa có gì. Bạn vẫn có thể duyệt tệp để gửi."_s;
}
QString AppLocalizationsVi::photoNonePhotos() const { return u"Không tìm thấy ảnh"_s; }
QString AppLocalizationsVi::photoNoneTitle() const { return u"Không tìm thấy ảnh hoặc video"_s; }
QString AppLocalizationsVi::photoNoneVideos() const { return u"Không tìm thấy video"_s; }
QString AppLocalizationsVi::photoOffMessage() const {
    return u"Quaylet không thể xem thư viện ảnh của bạn. Hãy bật quyền truy cập Ảnh trong Cài đặt, hoặc chọn tệp theo cách khác."_s;
}
QString AppLocalizationsVi::photoOffTitle() const { return u"Quyền truy cập ảnh đang tắt"_s; }
QString AppLocalizationsVi::photoUnavailableDesk() const {
    return u"Máy tính này không có thư viện ảnh để đọc. Hãy chọn các tệp cần gửi."_s;
}
QString AppLocalizationsVi::photoUnavailableMessage() const {
    return u"Nền tảng này không có thư viện ảnh để đọc. Hãy dùng Tệp để chọn nội dung cần gửi."_s;
}
QString AppLocalizationsVi::photoUnavailableTitle() const { return u"Thư viện ảnh không khả dụng ở đây"_s; }
QString AppLocalizationsVi::pickFailed(const QString &error) const {
    return formatMessage(u"Không thể mở trình chọn tệp: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::privacyTitle() const { return u"Quyền riêng tư và miễn trừ trách nhiệm"_s; }
// The percent sign follows the number, so 42 becomes "42%". The value is not limited here, so 150
// shows as "150%".
QString AppLocalizationsVi::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsVi::readyToConnect() const { return u"Sẵn sàng kết nối"_s; }
QString AppLocalizationsVi::receiveCodeOff() const { return u"Hãy bật chế độ nhận trước khi hiển thị mã này."_s; }
QString AppLocalizationsVi::receiveCodeScan() const { return u"Hãy để thiết bị kia quét mã này."_s; }
QString AppLocalizationsVi::receiveFailed(const QString &error) const {
    return formatMessage(u"Không thể bắt đầu nhận: {error}", {{u"error", error}});
}
QString AppLocalizationsVi::receiveHint() const {
    return u"Hãy quét mã này từ bên trong Quaylet trên thiết bị kia. Ứng dụng camera chỉ có thể hiển thị nó dưới dạng văn bản."_s;
}
QString AppLocalizationsVi::receiveTitle() const { return u"Nhận tệp"_s; }
QString AppLocalizationsVi::receivedEmpty() const { return u"Chưa có gì ở đây"_s; }
QString AppLocalizationsVi::receivedEmptyHint() const {
    return u"Các tệp bạn nhận sẽ xuất hiện ở đây, sẵn sàng để chuyển tiếp."_s;
}
// A single formatMessage call with no plural forms, so every count shares one wording: 4 gives "Đã
// chọn 4".
QString AppLocalizationsVi::receivedSelected(quint64 count) const {
    return formatMessage(u"Đã chọn {count}", {{u"count", count}});
}
QString AppLocalizationsVi::receivedTitle() const { return u"Tệp đã nhận"_s; }
QString AppLocalizationsVi::receivingOff() const { return u"Chế độ nhận đang tắt"_s; }
QString AppLocalizationsVi::receivingOffNote() const {
    return u"Đã tắt chế độ nhận. Thiết bị này không còn nhận tệp nữa."_s;
}
QString AppLocalizationsVi::receivingOffQr() const {
    return u"Chế độ nhận đang tắt. Hãy bật trước khi hiển thị mã QR."_s;
}
QString AppLocalizationsVi::receivingOn() const { return u"Chế độ nhận đang bật"_s; }
QString AppLocalizationsVi::receivingOnNote() const {
    return u"Đã bật chế độ nhận. Thiết bị này có thể nhận tệp trở lại."_s;
}
QString AppLocalizationsVi::receivingUnavailable() const {
    return u"Hiện không thể nhận tệp. Hãy đóng các bản Quaylet khác trong mạng này rồi mở lại."_s;
}
QString AppLocalizationsVi::removeFromList() const { return u"Xóa khỏi danh sách"_s; }
QString AppLocalizationsVi::resetAction() const { return u"Đặt lại kết nối"_s; }
QString AppLocalizationsVi::resetBody() const {
    // One literal with two paragraphs split by \n\n; the second covers the device list on this
    // device being cleared.
    return u"Thiết bị này sẽ được cấp một chứng chỉ hoàn toàn mới. Các thiết bị khác sẽ không còn nhận ra đây là cùng một thiết bị, nên phải ghép nối lại với nó — bằng cách quét mã nhận, hoặc dùng Kết nối hai thiết bị.\n\nDanh sách thiết bị trên thiết bị này cũng bị xóa, nên chỉ còn lại những thiết bị bạn ghép nối từ giờ trở đi."_s;
}
QString AppLocalizationsVi::resetDone() const {
    return u"Đã đặt lại kết nối. Hãy ghép nối lại các thiết bị khác để gửi hoặc nhận."_s;
}
QString AppLocalizationsVi::resetFailed() const { return u"Không thể đặt lại kết nối. Hãy thử lại."_s; }
QString AppLocalizationsVi::resetTitle() const { return u"Đặt lại kết nối?"_s; }
QString AppLocalizationsVi::resumeChooseFiles() const { return u"Hãy chọn lại các tệp đó, rồi gửi để tiếp tục."_s; }
QString AppLocalizationsVi::resumePair() const { return u"Hãy ghép nối lại với thiết bị đó, rồi gửi."_s; }
QString AppLocalizationsVi::scanHint() const { return u"Đặt mã QR Quaylet vào giữa khung"_s; }
QString AppLocalizationsVi::scanTitle() const { return u"Quét mã Quaylet"_s; }
QString AppLocalizationsVi::selectADevice() const { return u"Chọn thiết bị"_s; }
QString AppLocalizationsVi::sendDeviceLabel() const { return u"Thiết bị"_s; }
// Unlike most counted messages in this file, both forms are supplied, and the one form writes the
// digit 1 itself. The size comes preformatted from the caller, so a count of 2 with "3 MB" gives
// "Gửi 2 tệp (3 MB)".
QString AppLocalizationsVi::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Gửi 1 tệp ({size})", .other = u"Gửi {count} tệp ({size})"}, {{u"count", count}, {u"size", size}});
}
// The sizeless variant takes only the count, and neither of its forms has a {size} marker.
QString AppLocalizationsVi::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Gửi 1 tệp", .other = u"Gửi {count} tệp"}, {{u"count", count}});
}
QString AppLocalizationsVi::sendFindNearby() const { return u"Tìm thiết bị Quaylet ở gần"_s; }
QString AppLocalizationsVi::sendNoDevices() const { return u"Chưa có thiết bị Quaylet nào"_s; }
QString AppLocalizationsVi::sendNoFiles() const { return u"Không có tệp nào sẵn sàng để gửi."_s; }
QString AppLocalizationsVi::sendPopupHint() const {
    return u"Mở Quaylet trên thiết bị kia và bật chế độ nhận, sau đó tìm nó ở gần, quét mã của nó, hoặc tìm nó trong mạng này."_s;
}
QString AppLocalizationsVi::sendToDevice() const { return u"Gửi đến thiết bị"_s; }
// Other-only; a count of 5 gives "5 tệp được chia sẻ đã sẵn sàng để gửi.".
QString AppLocalizationsVi::sharedReady(quint64 count) const {
    return plural(count, {.other = u"{count} tệp được chia sẻ đã sẵn sàng để gửi."}, {{u"count", count}});
}
QString AppLocalizationsVi::showReceiveCode() const { return u"Hiện mã nhận"_s; }
QString AppLocalizationsVi::syncAdd() const { return u"Thêm đồng bộ"_s; }
QString AppLocalizationsVi::syncDelete() const { return u"Xóa đồng bộ"_s; }
QString AppLocalizationsVi::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"Đã tìm thấy {device} trong mạng. Đã cập nhật đích đồng bộ.", {{u"device", device}});
}
QString AppLocalizationsVi::syncRetryScan(const QString &device) const {
    // The attempt count is part of the literal and is not an argument; only {device} changes
    // between calls.
    return formatMessage(u"Đồng bộ không thể kết nối với {device} sau 5 lần thử. Đang quét mạng.", {{u"device", device}});
}
// Takes the preformatted size as its only value.
QString AppLocalizationsVi::syncTransferred(const QString &size) const {
    return formatMessage(u"Đã truyền {size}", {{u"size", size}});
}
QString AppLocalizationsVi::syncWholeMedia() const { return u"Toàn bộ Ảnh/Thư viện"_s; }
QString AppLocalizationsVi::testingConnection() const { return u"Đang kiểm tra kết nối…"_s; }
QString AppLocalizationsVi::thisDeviceQr() const { return u"Đây là mã QR của thiết bị này."_s; }
QString AppLocalizationsVi::tooltipDetailView() const { return u"Dạng chi tiết"_s; }
QString AppLocalizationsVi::tooltipOpenFolder() const { return u"Mở thư mục"_s; }
// The refresh tooltip is read from the "vi" toolkit label set.
QString AppLocalizationsVi::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsVi::tooltipThumbnailView() const { return u"Dạng hình thu nhỏ"_s; }
// item and device fill separate markers. With the item anh.jpg and the device Laptop the text
// reads "Đã truyền xong — anh.jpg đã có trên Laptop.".
QString AppLocalizationsVi::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Đã truyền xong — {item} đã có trên {device}.", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsVi::transfersEmpty() const { return u"Các lượt truyền đã hoàn tất sẽ xuất hiện ở đây."_s; }

} // namespace quaylet
