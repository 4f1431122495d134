/*
 * Supplies the Korean texts of the message catalogue as a subclass of AppLocalizations whose const
 * methods each build and return one QString. A namespace-scope constant hands the registry a
 * factory for this class under the "ko" tag while static objects are initialized, so the class can
 * be created without any caller naming it. Fixed texts are QString literals, and texts that insert
 * values go through formatMessage, or through plural when a count picks the wording. Both take
 * name/value pairs whose names match the braces in the template. A few button labels come from the
 * shared toolkit labels for "ko" instead of being written here.
 */
#include "app/l10n/app_localizations_ko.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The call runs during dynamic initialization of this file's namespace-scope objects and pairs the
// "ko" tag with createAppLocalizations instantiated for AppLocalizationsKo. The bool exists only
// so the call has a place at namespace scope, and [[maybe_unused]] keeps the compiler quiet
// because it is never read. The language leaves the order of such initializations across files
// unspecified, so whatever registerAppLocalizations touches cannot count on other files'
// namespace-scope objects being built yet.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"ko", &createAppLocalizations<AppLocalizationsKo>);

// Fetches the toolkit labels for "ko" on the first call only and returns the same reference after
// that. The language guarantees that the function-local static is initialized once, even when
// threads call this together. Doing the lookup on first use keeps it out of static initialization.
// Because the reference is bound once and never changed, whatever toolkitLabels returns must
// outlive every later call to a message method.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"ko");
    return own;
}

} // namespace

// The name is taken by value and moved into the base, so a temporary argument costs no extra copy.
// The header defaults it to "ko", and a caller that passes another name still gets these Korean
// texts.
AppLocalizationsKo::AppLocalizationsKo(QString localeName) : AppLocalizations(std::move(localeName)) {}

// The _s suffix from Qt::StringLiterals turns each UTF-16 literal straight into a QString. Methods
// that return a labels() field instead reuse the toolkit's wording for that button, so that
// wording is changed in the toolkit labels, not in this file.
QString AppLocalizationsKo::actionAccept() const { return u"수락"_s; }
QString AppLocalizationsKo::actionCancel() const { return labels().cancel; }
QString AppLocalizationsKo::actionChange() const { return u"변경"_s; }
QString AppLocalizationsKo::actionClear() const { return u"지우기"_s; }
// Close maps to the toolkit's dismiss field here, whereas the Portuguese catalogue reads the close
// field for the same message.
QString AppLocalizationsKo::actionClose() const { return labels().dismiss; }
QString AppLocalizationsKo::actionConnect() const { return u"연결"_s; }
QString AppLocalizationsKo::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsKo::actionDeny() const { return u"거부"_s; }
QString AppLocalizationsKo::actionDeselectAll() const { return u"전체 선택 해제"_s; }
QString AppLocalizationsKo::actionFiles() const { return u"파일"_s; }
QString AppLocalizationsKo::actionFilesInstead() const { return u"파일에서 선택"_s; }
QString AppLocalizationsKo::actionFolder() const { return u"폴더"_s; }
QString AppLocalizationsKo::actionMoveSelected() const { return u"선택 항목 이동"_s; }
QString AppLocalizationsKo::actionOk() const { return u"확인"_s; }
QString AppLocalizationsKo::actionOpenSettings() const { return u"설정 열기"_s; }
QString AppLocalizationsKo::actionReset() const { return u"재설정"_s; }
QString AppLocalizationsKo::actionResume() const { return u"이어서 보내기"_s; }
QString AppLocalizationsKo::actionSave() const { return u"저장"_s; }
QString AppLocalizationsKo::actionScanNetwork() const { return u"이 네트워크 검색"_s; }
// Select all is written out in this file, while the Portuguese catalogue takes the same message
// from labels().selectAll.
QString AppLocalizationsKo::actionSelectAll() const { return u"전체 선택"_s; }
QString AppLocalizationsKo::actionSelectFiles() const { return u"파일 선택"_s; }
QString AppLocalizationsKo::actionSelectFolder() const { return u"폴더 선택"_s; }
QString AppLocalizationsKo::actionSend() const { return u"보내기"_s; }
QString AppLocalizationsKo::actionTest() const { return u"테스트"_s; }
QString AppLocalizationsKo::actionTryAgain() const { return u"다시 시도"_s; }
QString AppLocalizationsKo::androidBackgroundStopped() const {
    return u"Android에서 Quaylet을 백그라운드에 더 이상 열어 두지 않으므로, 앱을 다시 열 때까지 이 기기로 보낼 수 없습니다."_s;
}
QString AppLocalizationsKo::anyDeviceDownload() const { return u"다른 기기에 아직 Quaylet이 없나요? 그 기기에서 다운로드하세요."_s; }
QString AppLocalizationsKo::anyDeviceLinux() const { return u"주요 Linux 배포판에서도 사용할 수 있습니다."_s; }
QString AppLocalizationsKo::anyDeviceWorks() const {
    return u"iPhone, Android, Mac, Windows, Linux 등 OS 버전이나 기기의 새것·옛것을 가리지 않고 모든 기기에서 작동합니다."_s;
}
QString AppLocalizationsKo::bleHint() const { return u"받는 기기에서 Quaylet을 열고 받기를 켜세요. Bluetooth 검색이 자동으로 시작됩니다."_s; }
QString AppLocalizationsKo::bleScanning() const { return u"주변의 받는 기기 검색 중"_s; }
QString AppLocalizationsKo::bleTitle() const { return u"Quaylet 기기 찾기"_s; }
QString AppLocalizationsKo::bleUnavailable() const {
    return u"Bluetooth를 사용할 수 없습니다. Bluetooth를 켜고 Quaylet의 Bluetooth 접근을 허용하세요."_s;
}
QString AppLocalizationsKo::bleWaiting() const {
    return u"아직 찾지 못했습니다. 받는 기기에서 Quaylet을 열어 두고 받기가 켜져 있는지 확인하세요. 받기 QR 코드도 언제든 사용할 수 있습니다."_s;
}
QString AppLocalizationsKo::chooseFileFirst() const { return u"먼저 파일을 하나 이상 선택하세요."_s; }
// formatMessage takes a plain UTF-16 literal rather than a _s QString, plus a braced list of
// name/value pairs, and the name "device" matches the {device} placeholder. The \n\n splits the
// text into the request and a warning paragraph, so it shows as two paragraphs only where the
// caller renders newlines.
QString AppLocalizationsKo::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device}에서 이 기기에 연결하려고 합니다.\n\n수락하면 그 기기가 이곳으로 파일을 보낼 수 있고, 이 기기에서도 그 기기로 보낼 수 있습니다. 아는 기기만 수락하세요.", {{u"device", device}});
}
QString AppLocalizationsKo::connectRequestTitle() const { return u"연결 요청"_s; }
QString AppLocalizationsKo::dateToday() const { return u"오늘"_s; }
QString AppLocalizationsKo::dateYesterday() const { return u"어제"_s; }
QString AppLocalizationsKo::deleteFailed(const QString &error) const {
    return formatMessage(u"파일을 삭제하지 못했습니다: {error}", {{u"error", error}});
}
// This body takes no arguments; the number of files appears only in deleteReceivedTitle.
QString AppLocalizationsKo::deleteReceivedMany() const { return u"이 파일들이 Quaylet 받은 목록에서 영구적으로 삭제됩니다."_s; }
// The file name is wrapped in single typographic quotes inside the template, so callers pass the
// bare name.
QString AppLocalizationsKo::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"‘{name}’ 파일이 Quaylet 받은 목록에서 영구적으로 삭제됩니다.", {{u"name", name}});
}
QString AppLocalizationsKo::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.other = u"받은 파일 {count}개를 삭제할까요?"}, {{u"count", count}});
}
// The words 주변 and 네트워크 in this sentence repeat the texts of deviceNearbyText and
// deviceNetworkText as separate literals, so renaming a button does not change this help line.
QString AppLocalizationsKo::deviceActionHelp() const { return u"스캔, 주변, 네트워크 또는 QR을 사용해 다른 기기를 연결하세요."_s; }
QString AppLocalizationsKo::deviceGettingReady() const { return u"이 기기는 아직 준비 중입니다. 잠시 후 다시 시도하세요."_s; }
QString AppLocalizationsKo::deviceNameHelper() const { return u"QR 코드와 Bluetooth 검색에 표시됩니다."_s; }
QString AppLocalizationsKo::deviceNameHint() const { return u"예: 내휴대폰"_s; }
QString AppLocalizationsKo::deviceNameTitle() const { return u"기기 이름"_s; }
QString AppLocalizationsKo::deviceNameUpdated() const { return u"기기 이름이 변경되었습니다. 공유하려면 새 QR 코드를 표시하세요."_s; }
QString AppLocalizationsKo::deviceNearbyText() const { return u"주변"_s; }
QString AppLocalizationsKo::deviceNearbyTooltip() const { return u"Bluetooth로 주변의 Quaylet 기기 찾기"_s; }
QString AppLocalizationsKo::deviceNetworkText() const { return u"네트워크"_s; }
QString AppLocalizationsKo::deviceNetworkTooltip() const { return u"이 네트워크에서 Quaylet 받는 기기 검색"_s; }
QString AppLocalizationsKo::devicesTitle() const { return u"기기"_s; }
QString AppLocalizationsKo::expiredRemoved(quint64 count) const {
    return plural(count, {.other = u"만료된 기기 {count}개를 삭제했습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::filesDeleted(quint64 count) const {
    return plural(count, {.other = u"파일 {count}개를 삭제했습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::filterAll() const { return u"전체"_s; }
QString AppLocalizationsKo::filterAudio() const { return u"오디오"_s; }
QString AppLocalizationsKo::filterDocs() const { return u"문서"_s; }
QString AppLocalizationsKo::filterQuayletAlbum() const { return u"Quaylet 앨범"_s; }
QString AppLocalizationsKo::filterVideos() const { return u"동영상"_s; }
QString AppLocalizationsKo::folderEmpty() const { return u"이 폴더에는 보낼 파일이 없습니다."_s; }
QString AppLocalizationsKo::folderFailed(const QString &error) const {
    return formatMessage(u"폴더를 읽지 못했습니다: {error}", {{u"error", error}});
}
QString AppLocalizationsKo::folderPickTitle() const { return u"보낼 폴더 선택"_s; }
QString AppLocalizationsKo::folderPickerFailed() const { return u"폴더 선택 창을 열지 못했습니다."_s; }
// Two values go in by name: count picks the form and fills {count}, and folder fills {folder}. The
// template puts {folder} before {count` while the list gives count first, so substitution depends
// on the names, not on list order.
QString AppLocalizationsKo::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.other = u"‘{folder}’ 폴더 준비 완료 — 파일 {count}개"}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsKo::identityExpired() const { return u"이 기기의 ID가 만료되었습니다. 새 QR 코드를 스캔하세요."_s; }
QString AppLocalizationsKo::libraryMore() const { return u"라이브러리의 나머지 항목을 보려면 다른 카테고리를 선택하세요."_s; }
QString AppLocalizationsKo::mediaLabelPhoto() const { return u"사진"_s; }
QString AppLocalizationsKo::mediaLabelVideo() const { return u"동영상"_s; }
QString AppLocalizationsKo::menuEditDeviceName() const { return u"기기 이름 편집"_s; }
QString AppLocalizationsKo::menuGridView() const { return u"격자 보기"_s; }
QString AppLocalizationsKo::menuListView() const { return u"목록 보기"_s; }
QString AppLocalizationsKo::moveFailed(const QString &error) const {
    return formatMessage(u"파일을 이동하지 못했습니다: {error}", {{u"error", error}});
}
QString AppLocalizationsKo::moveFailedTitle() const { return u"일부 파일을 이동하지 못했습니다"_s; }
QString AppLocalizationsKo::moveSummaryGallery(quint64 count) const {
    return plural(count, {.other = u"{count}개는 이미 앨범에 있어 중복으로 저장하지 않았습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::moveSummaryKept(quint64 count) const {
    return plural(count, {.other = u"미디어가 아닌 파일 {count}개는 받은 파일에 그대로 두었습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::moveSummaryMoved(quint64 count) const {
    return plural(count, {.other = u"파일 {count}개를 이동했습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::moveToFolder() const { return u"폴더로 이동"_s; }
QString AppLocalizationsKo::myFilesTitle() const { return u"내 파일"_s; }
QString AppLocalizationsKo::navReceived() const { return u"받은 파일"_s; }
// navSend returns the same text as myFilesTitle, but they are separate entries, so either can
// change without the other.
QString AppLocalizationsKo::navSend() const { return u"내 파일"_s; }
QString AppLocalizationsKo::navTransfers() const { return u"전송"_s; }
QString AppLocalizationsKo::networkAsked(const QString &device) const {
    return formatMessage(u"{device}에 연결을 요청했습니다. 그 기기에서 수락하세요.", {{u"device", device}});
}
QString AppLocalizationsKo::networkDevicesTitle() const { return u"이 네트워크의 기기"_s; }
QString AppLocalizationsKo::networkFailed() const { return u"이 네트워크를 검색하지 못했습니다."_s; }
QString AppLocalizationsKo::networkLooking() const { return u"이 네트워크에서 Quaylet 기기를 찾는 중…"_s; }
QString AppLocalizationsKo::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device}에서 응답하지 않았습니다.", {{u"device", device}});
}
QString AppLocalizationsKo::networkNone() const { return u"이 네트워크에서 응답한 Quaylet 기기가 없습니다."_s; }
QString AppLocalizationsKo::networkShort() const { return u"이 네트워크"_s; }
QString AppLocalizationsKo::noDevicesYet() const { return u"아직 연결된 기기가 없습니다. QR 코드를 스캔하거나 주변 기기를 찾으세요."_s; }
QString AppLocalizationsKo::openFolderFailed(const QString &error) const {
    return formatMessage(u"폴더를 열지 못했습니다: {error}", {{u"error", error}});
}
QString AppLocalizationsKo::pairBody() const {
    return u"서로를 찾지 못하는 기기 두 대를 선택하세요. 이 기기를 통해 서로의 정보를 전달받으므로, 두 기기 모두 카메라나 Bluetooth가 없어도 됩니다."_s;
}
// Korean particles after each placeholder are written in both forms, as 와(과) and 이(가), because the
// text cannot know whether a device name ends in a consonant. The names are passed in as given.
QString AppLocalizationsKo::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"이제 {first}와(과) {second}이(가) 서로를 볼 수 있습니다.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsKo::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"{first} 또는 {second}에 연결할 수 없습니다. 두 기기 모두에서 Quaylet을 열고 이 네트워크에 연결된 상태로 두세요.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsKo::pairNotReady() const { return u"이 기기는 아직 시작하는 중입니다. 잠시 후 다시 시도하세요."_s; }
QString AppLocalizationsKo::pairTitle() const { return u"기기 두 대 연결"_s; }
QString AppLocalizationsKo::peerPinned(const QString &device) const {
    return formatMessage(u"{device}과(와)의 고정 연결이 준비되었습니다.", {{u"device", device}});
}
// Definitions here need not follow the order of the message list, which puts
// peerCertificateChanged before peerPinned. Each definition matches its declaration by name and
// parameters.
QString AppLocalizationsKo::peerCertificateChanged() const { return u"인증서가 변경됨 — 보내려면 다시 연결하세요"_s; }
QString AppLocalizationsKo::peerPinnedReady() const { return u"고정됨, 보낼 준비 완료"_s; }
QString AppLocalizationsKo::peerRemoved(const QString &device) const {
    return formatMessage(u"{device}을(를) 삭제했습니다.", {{u"device", device}});
}
QString AppLocalizationsKo::peerTestOk(const QString &device) const {
    return formatMessage(u"{device}에서 응답했습니다 — 고정 인증서 확인됨.", {{u"device", device}});
}
QString AppLocalizationsKo::permissionPhotos() const { return u"사진"_s; }
QString AppLocalizationsKo::photoAllow() const { return u"사진 접근 허용"_s; }
QString AppLocalizationsKo::photoAskMessage() const {
    return u"Quaylet이 사진 보관함을 읽도록 허용하면 사진과 동영상이 여기에 표시되어 바로 보낼 수 있습니다. 보내기 전에는 아무것도 기기 밖으로 나가지 않습니다."_s;
}
QString AppLocalizationsKo::photoAskTitle() const { return u"이 휴대폰에서 사진 보내기"_s; }
QString AppLocalizationsKo::photoChooseMore() const { return u"더 선택하기"_s; }
QString AppLocalizationsKo::photoLimited() const { return u"공유한 사진만 표시됩니다."_s; }
QString AppLocalizationsKo::photoNoneAlbumMessage() const {
    return u"Quaylet으로 받은 사진과 동영상은 사진 앱 또는 갤러리의 이 앨범에 저장됩니다."_s;
}
QString AppLocalizationsKo::photoNoneAlbumTitle() const { return u"아직 Quaylet 앨범에 항목이 없습니다"_s; }
QString AppLocalizationsKo::photoNoneFilterMessage() const { return u"다른 필터를 사용하거나 파일을 찾아 다른 항목을 보내 보세요."_s; }
QString AppLocalizationsKo::photoNoneMessage() const { return u"이 사진 보관함에는 아직 항목이 없습니다. 파일을 찾아 보낼 수는 있습니다."_s; }
QString AppLocalizationsKo::photoNonePhotos() const { return u"사진이 없습니다"_s; }
QString AppLocalizationsKo::photoNoneTitle() const { return u"사진이나 동영상이 없습니다"_s; }
QString AppLocalizationsKo::photoNoneVideos() const { return u"동영상이 없습니다"_s; }
QString AppLocalizationsKo::photoOffMessage() const {
    return u"Quaylet에서 사진 보관함을 볼 수 없습니다. 설정에서 사진 접근을 켜거나 다른 방법으로 파일을 선택하세요."_s;
}
QString AppLocalizationsKo::photoOffTitle() const { return u"사진 접근이 꺼져 있습니다"_s; }
QString AppLocalizationsKo::photoUnavailableDesk() const { return u"이 컴퓨터에는 읽을 수 있는 사진 보관함이 없습니다. 대신 보낼 파일을 선택하세요."_s; }
QString AppLocalizationsKo::photoUnavailableMessage() const {
    return u"이 플랫폼에는 읽을 수 있는 사진 보관함이 없습니다. 파일에서 보낼 항목을 선택하세요."_s;
}
QString AppLocalizationsKo::photoUnavailableTitle() const { return u"여기에서는 사진 보관함을 사용할 수 없습니다"_s; }
QString AppLocalizationsKo::pickFailed(const QString &error) const {
    return formatMessage(u"파일 선택 창을 열지 못했습니다: {error}", {{u"error", error}});
}
QString AppLocalizationsKo::privacyTitle() const { return u"개인정보 보호 및 고지 사항"_s; }
// Appends a percent sign to the number, so percent 42 yields 42%. Nothing here limits the value,
// so 150 would read 150%.
QString AppLocalizationsKo::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsKo::readyToConnect() const { return u"연결 준비 완료"_s; }
QString AppLocalizationsKo::receiveCodeOff() const { return u"이 코드를 표시하기 전에 받기를 켜세요."_s; }
QString AppLocalizationsKo::receiveCodeScan() const { return u"다른 기기에서 이 코드를 스캔하세요."_s; }
QString AppLocalizationsKo::receiveFailed(const QString &error) const {
    return formatMessage(u"받기를 시작하지 못했습니다: {error}", {{u"error", error}});
}
QString AppLocalizationsKo::receiveHint() const { return u"다른 기기의 Quaylet 안에서 이 코드를 스캔하세요. 카메라 앱에서는 텍스트로만 표시됩니다."_s; }
QString AppLocalizationsKo::receiveTitle() const { return u"파일 받기"_s; }
QString AppLocalizationsKo::receivedEmpty() const { return u"아직 아무것도 없습니다"_s; }
QString AppLocalizationsKo::receivedEmptyHint() const { return u"받은 파일이 여기에 표시되며, 바로 다른 기기로 보낼 수 있습니다."_s; }
// Uses formatMessage rather than plural, so one text covers every count: 3 reads 3개 선택됨 and 0
// reads 0개 선택됨.
QString AppLocalizationsKo::receivedSelected(quint64 count) const {
    return formatMessage(u"{count}개 선택됨", {{u"count", count}});
}
QString AppLocalizationsKo::receivedTitle() const { return u"받은 파일"_s; }
QString AppLocalizationsKo::receivingOff() const { return u"받기 꺼짐"_s; }
QString AppLocalizationsKo::receivingOffNote() const { return u"받기가 꺼졌습니다. 이 기기는 더 이상 파일을 받지 않습니다."_s; }
QString AppLocalizationsKo::receivingOffQr() const { return u"받기가 꺼져 있습니다. QR 코드를 표시하기 전에 받기를 켜세요."_s; }
QString AppLocalizationsKo::receivingOn() const { return u"받기 켜짐"_s; }
QString AppLocalizationsKo::receivingOnNote() const { return u"받기가 켜졌습니다. 이 기기에서 다시 파일을 받을 수 있습니다."_s; }
QString AppLocalizationsKo::receivingUnavailable() const {
    return u"지금은 받기를 사용할 수 없습니다. 이 네트워크에서 실행 중인 다른 Quaylet을 닫고 다시 여세요."_s;
}
QString AppLocalizationsKo::removeFromList() const { return u"목록에서 삭제"_s; }
QString AppLocalizationsKo::resetAction() const { return u"연결 재설정"_s; }
// The quoted ‘기기 두 대 연결’ repeats the text of pairTitle as a separate literal, so renaming that
// screen means editing this sentence too. The \n\n starts a second paragraph about the cleared
// device list.
QString AppLocalizationsKo::resetBody() const {
    return u"이 기기에 완전히 새로운 인증서가 발급됩니다. 다른 기기에서는 더 이상 같은 기기인지 알 수 없으므로, 받기 코드를 스캔하거나 ‘기기 두 대 연결’을 사용해 다시 페어링해야 합니다.\n\n이 기기의 기기 목록도 지워지므로, 앞으로 페어링하는 기기만 남게 됩니다."_s;
}
QString AppLocalizationsKo::resetDone() const { return u"연결을 재설정했습니다. 보내거나 받으려면 다른 기기를 다시 페어링하세요."_s; }
QString AppLocalizationsKo::resetFailed() const { return u"연결을 재설정하지 못했습니다. 다시 시도하세요."_s; }
QString AppLocalizationsKo::resetTitle() const { return u"연결을 재설정할까요?"_s; }
QString AppLocalizationsKo::resumeChooseFiles() const { return u"해당 파일을 다시 선택한 다음 보내면 이어서 전송됩니다."_s; }
QString AppLocalizationsKo::resumePair() const { return u"해당 기기와 다시 페어링한 다음 보내세요."_s; }
QString AppLocalizationsKo::scanHint() const { return u"Quaylet QR 코드를 프레임 가운데에 맞추세요"_s; }
QString AppLocalizationsKo::scanTitle() const { return u"Quaylet 코드 스캔"_s; }
QString AppLocalizationsKo::selectADevice() const { return u"기기 선택"_s; }
QString AppLocalizationsKo::sendDeviceLabel() const { return u"기기"_s; }
QString AppLocalizationsKo::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"파일 1개 보내기({size})", .other = u"파일 {count}개 보내기({size})"}, {{u"count", count}, {u"size", size}});
}
// Uses the same pair of forms as sendFilesAction without the size, and the .one text again carries
// the digit rather than {count}.
QString AppLocalizationsKo::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"파일 1개 보내기", .other = u"파일 {count}개 보내기"}, {{u"count", count}});
}
QString AppLocalizationsKo::sendFindNearby() const { return u"주변 Quaylet 기기 찾기"_s; }
QString AppLocalizationsKo::sendNoDevices() const { return u"아직 Quaylet 기기가 없습니다"_s; }
QString AppLocalizationsKo::sendNoFiles() const { return u"보낼 준비가 된 파일이 없습니다."_s; }
QString AppLocalizationsKo::sendPopupHint() const {
    return u"다른 기기에서 Quaylet을 열고 받기를 켠 다음, 주변에서 찾거나, 코드를 스캔하거나, 이 네트워크에서 찾으세요."_s;
}
QString AppLocalizationsKo::sendToDevice() const { return u"기기로 보내기"_s; }
QString AppLocalizationsKo::sharedReady(quint64 count) const {
    return plural(count, {.other = u"공유된 파일 {count}개를 보낼 준비가 되었습니다."}, {{u"count", count}});
}
QString AppLocalizationsKo::showReceiveCode() const { return u"받기 코드 표시"_s; }
QString AppLocalizationsKo::syncAdd() const { return u"동기화 추가"_s; }
QString AppLocalizationsKo::syncDelete() const { return u"동기화 삭제"_s; }
QString AppLocalizationsKo::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"네트워크에서 {device}을(를) 찾았습니다. 동기화 대상을 업데이트했습니다.", {{u"device", device}});
}
// The 5 is fixed text, not an argument; only {device} is filled in.
QString AppLocalizationsKo::syncRetryScan(const QString &device) const {
    return formatMessage(u"동기화가 5번 시도했지만 {device}에 연결하지 못했습니다. 네트워크를 검색하는 중입니다.", {{u"device", device}});
}
// size arrives as an already formatted QString and is placed before the word 전송됨.
QString AppLocalizationsKo::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} 전송됨", {{u"size", size}});
}
QString AppLocalizationsKo::syncWholeMedia() const { return u"사진/갤러리 전체"_s; }
QString AppLocalizationsKo::testingConnection() const { return u"연결을 테스트하는 중…"_s; }
QString AppLocalizationsKo::thisDeviceQr() const { return u"이 기기의 QR 코드입니다."_s; }
QString AppLocalizationsKo::tooltipDetailView() const { return u"자세히 보기"_s; }
QString AppLocalizationsKo::tooltipOpenFolder() const { return u"폴더 열기"_s; }
QString AppLocalizationsKo::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsKo::tooltipThumbnailView() const { return u"미리보기 보기"_s; }
// Two placeholders are filled by name. Both particle forms follow {item}, while {device} is
// followed by 에, which fits either ending.
QString AppLocalizationsKo::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"전송 완료 — {item}이(가) {device}에 있습니다.", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsKo::transfersEmpty() const { return u"완료된 전송이 여기에 표시됩니다."_s; }

} // namespace quaylet
