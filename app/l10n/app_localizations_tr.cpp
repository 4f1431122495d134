/*
 * Supplies the Turkish text for the messages declared through the shared message macro, each as a
 * const override of AppLocalizations. While this file's globals are initialized, a namespace-scope
 * constant registers the "tr" tag together with a factory for this class. Each message then takes
 * one of three routes. It can be a fixed literal built with the _s suffix, a field of the toolkit
 * label set that labels() caches on first use, or a pattern whose named {placeholders} are filled
 * by formatMessage or picked by count through plural. The methods hold no state of their own, and
 * the cached label reference is the only thing they share.
 */
#include "app/l10n/app_localizations_tr.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Runs once while this file's globals are initialized and passes two things to
// registerAppLocalizations: the "tr" tag and a pointer to the createAppLocalizations instantiation
// for AppLocalizationsTr. The bool exists only so the call has somewhere to run at namespace
// scope. Nothing reads it, hence [[maybe_unused]], and the unnamed namespace gives it internal
// linkage, so the constant of the same name in the Vietnamese file does not collide with it.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"tr", &createAppLocalizations<AppLocalizationsTr>);

// Fetches the "tr" toolkit labels on the first call only. The function-local static is initialized
// exactly once even if two threads reach it together. It also waits until a message first needs a
// label, instead of running during global initialization, where the order relative to the label
// data's own setup in another file is not guaranteed. Only a reference is kept, so the object
// toolkitLabels returns must stay valid for as long as any message here can be requested.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"tr");
    return own;
}

} // namespace

// Moves the locale name into the base, and the header defaults it to "tr". Passing a different
// name still yields these Turkish strings, because no method in this file reads the name.
AppLocalizationsTr::AppLocalizationsTr(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Fixed messages build their QString from a u"..."_s literal, which Qt backs with static data, so
// the call allocates nothing and returns identical text every time.
QString AppLocalizationsTr::actionAccept() const { return u"Kabul et"_s; }
// Cancel is read from the shared toolkit labels, so its wording lives in the "tr" label set and
// not in this file.
QString AppLocalizationsTr::actionCancel() const { return labels().cancel; }
QString AppLocalizationsTr::actionChange() const { return u"Değiştir"_s; }
QString AppLocalizationsTr::actionClear() const { return u"Temizle"_s; }
// Close reads the labels' dismiss field, while the Vietnamese file reads the close field for the
// same message, so the two locales draw on different toolkit words here.
QString AppLocalizationsTr::actionClose() const { return labels().dismiss; }
QString AppLocalizationsTr::actionConnect() const { return u"Bağlan"_s; }
// Delete uses the toolkit's deleteLabel field, whereas the Vietnamese version writes its own
// literal for this message.
QString AppLocalizationsTr::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsTr::actionDeny() const { return u"Reddet"_s; }
QString AppLocalizationsTr::actionDeselectAll() const { return u"Tüm seçimleri kaldır"_s; }
QString AppLocalizationsTr::actionFiles() const { return u"Dosyalar"_s; }
QString AppLocalizationsTr::actionFilesInstead() const { return u"Dosyaları kullan"_s; }
QString AppLocalizationsTr::actionFolder() const { return u"Klasör"_s; }
QString AppLocalizationsTr::actionMoveSelected() const { return u"Seçilenleri taşı"_s; }
QString AppLocalizationsTr::actionOk() const { return u"Tamam"_s; }
QString AppLocalizationsTr::actionOpenSettings() const { return u"Ayarları Aç"_s; }
QString AppLocalizationsTr::actionReset() const { return u"Sıfırla"_s; }
QString AppLocalizationsTr::actionResume() const { return u"Sürdür"_s; }
QString AppLocalizationsTr::actionSave() const { return u"Kaydet"_s; }
QString AppLocalizationsTr::actionScanNetwork() const { return u"Bu ağı tara"_s; }
// Select all also defers to the toolkit label set rather than a local literal.
QString AppLocalizationsTr::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsTr::actionSelectFiles() const { return u"Dosya Seç"_s; }
QString AppLocalizationsTr::actionSelectFolder() const { return u"Klasör Seç"_s; }
QString AppLocalizationsTr::actionSend() const { return u"Gönder"_s; }
QString AppLocalizationsTr::actionTest() const { return u"Test et"_s; }
QString AppLocalizationsTr::actionTryAgain() const { return u"Tekrar dene"_s; }
// Long messages are broken across source lines for width only; the returned text is a single
// literal with no line breaks in it.
QString AppLocalizationsTr::androidBackgroundStopped() const {
    return u"Android, Quaylet uygulamasını arka planda açık tutmayı bıraktı; uygulamayı yeniden açana kadar bu cihaza gönderim yapılamaz."_s;
}
QString AppLocalizationsTr::anyDeviceDownload() const {
    return u"Diğer cihazda henüz Quaylet yok mu? Oradan indirin:"_s;
}
QString AppLocalizationsTr::anyDeviceLinux() const { return u"Yaygın Linux dağıtımlarının hepsinde de çalışır."_s; }
QString AppLocalizationsTr::anyDeviceWorks() const {
    return u"Eski ya da yeni, her işletim sistemi sürümünde her cihazla çalışır — iPhone, Android, Mac, Windows ve Linux."_s;
}
QString AppLocalizationsTr::bleHint() const {
    return u"Alıcı cihazda Quaylet uygulamasını açın ve almayı etkinleştirin. Bluetooth ile arama otomatik olarak başlar."_s;
}
QString AppLocalizationsTr::bleScanning() const { return u"Yakındaki alıcılar taranıyor"_s; }
QString AppLocalizationsTr::bleTitle() const { return u"Quaylet cihazlarını bul"_s; }
QString AppLocalizationsTr::bleUnavailable() const {
    return u"Bluetooth kullanılamıyor. Bluetooth’u açın ve Quaylet için Bluetooth erişimine izin verin."_s;
}
QString AppLocalizationsTr::bleWaiting() const {
    return u"Henüz bir şey bulunamadı. Alıcı cihazda Quaylet açık kalsın ve orada almanın açık olduğunu kontrol edin. Alma QR kodu da her zaman çalışır."_s;
}
QString AppLocalizationsTr::chooseFileFirst() const { return u"Önce en az bir dosya seçin."_s; }
// formatMessage receives the pattern as a plain u"..." literal, without _s, plus a list of
// name/value pairs. The {device} marker is paired with the u"device" key, so renaming one side
// alone leaves them unmatched. For a device called Ofis the first sentence becomes "Ofis bu cihaza
// bağlanmak istiyor.", and the \n\n puts a blank line before the advice paragraph.
QString AppLocalizationsTr::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} bu cihaza bağlanmak istiyor.\n\nKabul ederseniz bu cihaza dosya gönderebilir, siz de ona dosya gönderebilirsiniz. Yalnızca tanıdığınız cihazları kabul edin.", {{u"device", device}});
}
QString AppLocalizationsTr::connectRequestTitle() const { return u"Bağlantı isteği"_s; }
QString AppLocalizationsTr::dateToday() const { return u"Bugün"_s; }
QString AppLocalizationsTr::dateYesterday() const { return u"Dün"_s; }
// Only the prefix before {error} is Turkish; the error text itself comes from the caller and
// follows the colon.
QString AppLocalizationsTr::deleteFailed(const QString &error) const {
    return formatMessage(u"Dosyalar silinemedi: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::deleteReceivedMany() const {
    return u"Bu dosyalar Quaylet alınanlar listesinden kalıcı olarak kaldırılacak."_s;
}
// The typographic quotes around {name} are part of the literal, so the caller passes the bare file
// name.
QString AppLocalizationsTr::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}” Quaylet alınanlar listesinden kalıcı olarak kaldırılacak.", {{u"name", name}});
}
// plural receives a one form, an other form and the count that fills {count}. This one form
// contains no number at all, so whenever it is chosen the title shows no digit. A count of 4 going
// through the other form gives "Alınan 4 dosya silinsin mi?".
QString AppLocalizationsTr::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Alınan dosya silinsin mi?", .other = u"Alınan {count} dosya silinsin mi?"}, {{u"count", count}});
}
QString AppLocalizationsTr::deviceActionHelp() const {
    return u"Başka bir cihaz bağlamak için Tara, Yakında, Ağ veya QR seçeneğini kullanın."_s;
}
QString AppLocalizationsTr::deviceGettingReady() const {
    return u"Bu cihaz hâlâ hazırlanıyor. Biraz sonra tekrar deneyin."_s;
}
QString AppLocalizationsTr::deviceNameHelper() const { return u"QR kodunda ve Bluetooth aramasında gösterilir."_s; }
QString AppLocalizationsTr::deviceNameHint() const { return u"ör. BenimTelefonum"_s; }
QString AppLocalizationsTr::deviceNameTitle() const { return u"Cihaz adı"_s; }
QString AppLocalizationsTr::deviceNameUpdated() const {
    return u"Cihaz adı güncellendi. Paylaşmak için yeni bir QR kodu gösterin."_s;
}
QString AppLocalizationsTr::deviceNearbyText() const { return u"Yakında"_s; }
QString AppLocalizationsTr::deviceNearbyTooltip() const { return u"Bluetooth ile yakındaki Quaylet cihazlarını bul"_s; }
QString AppLocalizationsTr::deviceNetworkText() const { return u"Ağ"_s; }
QString AppLocalizationsTr::deviceNetworkTooltip() const { return u"Bu ağda Quaylet alıcılarını tara"_s; }
QString AppLocalizationsTr::devicesTitle() const { return u"Cihazlar"_s; }
// The one form writes the digit 1 into the text instead of {count}, so it reads correctly only
// when it is chosen for a count of exactly 1. A count of 7 going through the other form gives
// "Süresi dolmuş 7 cihaz kaldırıldı.".
QString AppLocalizationsTr::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"Süresi dolmuş 1 cihaz kaldırıldı.", .other = u"Süresi dolmuş {count} cihaz kaldırıldı."}, {{u"count", count}});
}
// Same shape as above: the singular spells out 1, and a count of 12 gives "12 dosya silindi.".
QString AppLocalizationsTr::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"1 dosya silindi.", .other = u"{count} dosya silindi."}, {{u"count", count}});
}
QString AppLocalizationsTr::filterAll() const { return u"Tümü"_s; }
QString AppLocalizationsTr::filterAudio() const { return u"Ses"_s; }
QString AppLocalizationsTr::filterDocs() const { return u"Belgeler"_s; }
QString AppLocalizationsTr::filterQuayletAlbum() const { return u"Quaylet albümü"_s; }
QString AppLocalizationsTr::filterVideos() const { return u"Videolar"_s; }
QString AppLocalizationsTr::folderEmpty() const { return u"Bu klasörde gönderilecek dosya yok."_s; }
QString AppLocalizationsTr::folderFailed(const QString &error) const {
    return formatMessage(u"Klasör okunamadı: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::folderPickTitle() const { return u"Gönderilecek klasörü seçin"_s; }
QString AppLocalizationsTr::folderPickerFailed() const { return u"Klasör seçici açılamadı."_s; }
// Both placeholders are filled from one list, each paired by its key; the count entry is a quint64
// while the folder entry is a QString, so the list accepts both kinds of value. A count of 3 with
// the folder Tatil gives "“Tatil” klasörü hazır — 3 dosya.".
QString AppLocalizationsTr::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"“{folder}” klasörü hazır — 1 dosya.", .other = u"“{folder}” klasörü hazır — {count} dosya."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsTr::identityExpired() const {
    return u"Bu cihazın kimliğinin süresi doldu. Yeni QR kodunu tarayın."_s;
}
QString AppLocalizationsTr::libraryMore() const {
    return u"Kitaplığınızın geri kalanını görmek için başka bir kategori seçin."_s;
}
QString AppLocalizationsTr::mediaLabelPhoto() const { return u"Fotoğraf"_s; }
QString AppLocalizationsTr::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsTr::menuEditDeviceName() const { return u"Cihaz adını düzenle"_s; }
QString AppLocalizationsTr::menuGridView() const { return u"Izgara görünümü"_s; }
QString AppLocalizationsTr::menuListView() const { return u"Liste görünümü"_s; }
QString AppLocalizationsTr::moveFailed(const QString &error) const {
    return formatMessage(u"Dosyalar taşınamadı: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::moveFailedTitle() const { return u"Bazı dosyalar taşınamadı"_s; }
// Each of the three move summaries takes only its own count, so one sentence never reports more
// than one kind of outcome; here the one form again fixes the digit at 1.
QString AppLocalizationsTr::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"1 dosya zaten albümdeydi, bu yüzden hiçbir şey iki kez kaydedilmedi.", .other = u"{count} dosya zaten albümdeydi, bu yüzden hiçbir şey iki kez kaydedilmedi."}, {{u"count", count}});
}
// A count of 2 gives "Medya olmayan 2 dosya Alınanlar’da bırakıldı.".
QString AppLocalizationsTr::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"Medya olmayan 1 dosya Alınanlar’da bırakıldı.", .other = u"Medya olmayan {count} dosya Alınanlar’da bırakıldı."}, {{u"count", count}});
}
QString AppLocalizationsTr::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"1 dosya taşındı.", .other = u"{count} dosya taşındı."}, {{u"count", count}});
}
QString AppLocalizationsTr::moveToFolder() const { return u"Klasöre taşı"_s; }
QString AppLocalizationsTr::myFilesTitle() const { return u"Dosyalarım"_s; }
QString AppLocalizationsTr::navReceived() const { return u"Alınanlar"_s; }
// Returns the same words as myFilesTitle, but from its own literal, so rewording one does not
// change the other.
QString AppLocalizationsTr::navSend() const { return u"Dosyalarım"_s; }
QString AppLocalizationsTr::navTransfers() const { return u"Aktarımlar"_s; }
// The dash and the request to accept on the other side are fixed text; only the device name
// varies.
QString AppLocalizationsTr::networkAsked(const QString &device) const {
    return formatMessage(u"{device} cihazına bağlantı isteği gönderildi — orada kabul edin.", {{u"device", device}});
}
QString AppLocalizationsTr::networkDevicesTitle() const { return u"Bu ağdaki cihazlar"_s; }
QString AppLocalizationsTr::networkFailed() const { return u"Bu ağ taranamadı."_s; }
QString AppLocalizationsTr::networkLooking() const { return u"Bu ağda Quaylet cihazları aranıyor…"_s; }
QString AppLocalizationsTr::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} yanıt vermedi.", {{u"device", device}});
}
QString AppLocalizationsTr::networkNone() const { return u"Bu ağda hiçbir Quaylet cihazı yanıt vermedi."_s; }
QString AppLocalizationsTr::networkShort() const { return u"Bu ağ"_s; }
QString AppLocalizationsTr::noDevicesYet() const {
    return u"Henüz bağlı cihaz yok. Bir QR kodu tarayın veya yakındaki bir cihazı bulun."_s;
}
QString AppLocalizationsTr::openFolderFailed(const QString &error) const {
    return formatMessage(u"Klasör açılamadı: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::pairBody() const {
    return u"Birbirini bulamayan iki cihaz seçin. Birbirlerinin bilgileri bu cihaz aracılığıyla aktarılır; böylece ikisinin de kendi kamerasına veya Bluetooth’una ihtiyacı olmaz."_s;
}
// first and second fill their own markers in the order the sentence names them, so swapping the
// arguments swaps the names in the output.
QString AppLocalizationsTr::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} ve {second} artık birbirini görebilir.", {{u"first", first}, {u"second", second}});
}
// Uses the same two keys as pairDone, so both messages can be fed from one pair of device names.
QString AppLocalizationsTr::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"{first} veya {second} cihazına ulaşılamadı. İkisinde de Quaylet uygulamasını açın ve bu ağda tutun.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsTr::pairNotReady() const {
    return u"Bu cihaz hâlâ başlatılıyor. Biraz sonra tekrar deneyin."_s;
}
QString AppLocalizationsTr::pairTitle() const { return u"İki cihazı bağla"_s; }
// The device name leads the sentence and is followed by a comma that belongs to the literal.
QString AppLocalizationsTr::peerPinned(const QString &device) const {
    return formatMessage(u"{device}, sabitlenmiş bir bağlantı için hazır.", {{u"device", device}});
}
QString AppLocalizationsTr::peerCertificateChanged() const { return u"Sertifika değişti — göndermek için yeniden bağlanın"_s; }
QString AppLocalizationsTr::peerPinnedReady() const { return u"Sabitlendi ve göndermeye hazır"_s; }
QString AppLocalizationsTr::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} kaldırıldı.", {{u"device", device}});
}
QString AppLocalizationsTr::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} yanıt verdi — sabitleme doğrulandı.", {{u"device", device}});
}
QString AppLocalizationsTr::permissionPhotos() const { return u"Fotoğraflar"_s; }
QString AppLocalizationsTr::photoAllow() const { return u"Fotoğraf erişimine izin ver"_s; }
QString AppLocalizationsTr::photoAskMessage() const {
    return u"Quaylet’in fotoğraf kitaplığınızı okumasına izin verin; fotoğraflarınız ve videolarınız göndermeye hazır olarak burada görünsün. Siz göndermedikçe hiçbir şey cihazdan çıkmaz."_s;
}
QString AppLocalizationsTr::photoAskTitle() const { return u"Bu telefondan fotoğraf gönder"_s; }
QString AppLocalizationsTr::photoChooseMore() const { return u"Daha fazla seç"_s; }
QString AppLocalizationsTr::photoLimited() const { return u"Yalnızca paylaştığınız fotoğraflar görünür."_s; }
QString AppLocalizationsTr::photoNoneAlbumMessage() const {
    return u"Quaylet ile alınan fotoğraflar ve videolar Fotoğraflar’da veya Galeri’de bu albüme kaydedilir."_s;
}
QString AppLocalizationsTr::photoNoneAlbumTitle() const { return u"Quaylet albümünde henüz bir şey yok"_s; }
QString AppLocalizationsTr::photoNoneFilterMessage() const {
    return u"Başka bir filtre deneyin veya başka bir şey göndermek için dosyalara göz atın."_s;
}
QString AppLocalizationsTr::photoNoneMessage() const {
    return u"Bu fotoğraf kitaplığında henüz bir şey yok. Yine de göndermek için dosyalara göz atabilirsiniz."_s;
}
QString AppLocalizationsTr::photoNonePhotos() const { return u"Fotoğraf bulunamadı"_s; }
QString AppLocalizationsTr::photoNoneTitle() const { return u"Fotoğraf veya video bulunamadı"_s; }
QString AppLocalizationsTr::photoNoneVideos() const { return u"Video bulunamadı"_s; }
QString AppLocalizationsTr::photoOffMessage() const {
    return u"Quaylet fotoğraf kitaplığınızı göremiyor. Ayarlar’da Fotoğraflar erişimini açın veya dosyaları başka bir yolla seçin."_s;
}
QString AppLocalizationsTr::photoOffTitle() const { return u"Fotoğraf erişimi kapalı"_s; }
QString AppLocalizationsTr::photoUnavailableDesk() const {
    return u"Bu bilgisayarda okunacak bir fotoğraf kitaplığı yok. Bunun yerine gönderilecek dosyaları seçin."_s;
}
QString AppLocalizationsTr::photoUnavailableMessage() const {
    return u"Bu platformda okunacak bir fotoğraf kitaplığı yok. Ne göndereceğinizi seçmek için Dosyalar’ı kullanın."_s;
}
QString AppLocalizationsTr::photoUnavailableTitle() const { return u"Fotoğraf kitaplığı burada kullanılamıyor"_s; }
QString AppLocalizationsTr::pickFailed(const QString &error) const {
    return formatMessage(u"Dosya seçici açılamadı: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::privacyTitle() const { return u"Gizlilik ve sorumluluk reddi"_s; }
// Turkish writes the percent sign before the number, so 42 becomes "%42", while the Vietnamese
// version gives "42%". Nothing here limits the value, so 150 would show as "%150".
QString AppLocalizationsTr::progressPercent(quint64 percent) const {
    return formatMessage(u"%{percent}", {{u"percent", percent}});
}
QString AppLocalizationsTr::readyToConnect() const { return u"Bağlanmaya hazır"_s; }
QString AppLocalizationsTr::receiveCodeOff() const { return u"Bu kodu göstermeden önce almayı açın."_s; }
QString AppLocalizationsTr::receiveCodeScan() const { return u"Diğer cihaz bu kodu tarasın."_s; }
QString AppLocalizationsTr::receiveFailed(const QString &error) const {
    return formatMessage(u"Alma başlatılamadı: {error}", {{u"error", error}});
}
QString AppLocalizationsTr::receiveHint() const {
    return u"Bu kodu diğer cihazda Quaylet içinden tarayın. Kamera uygulaması onu yalnızca metin olarak gösterebilir."_s;
}
QString AppLocalizationsTr::receiveTitle() const { return u"Dosya al"_s; }
QString AppLocalizationsTr::receivedEmpty() const { return u"Burada henüz bir şey yok"_s; }
QString AppLocalizationsTr::receivedEmptyHint() const {
    return u"Aldığınız dosyalar buraya gelir ve iletilmeye hazır olur."_s;
}
// Uses formatMessage rather than plural, so the wording is the same for every count: 1 gives "1
// seçildi" and 12 gives "12 seçildi".
QString AppLocalizationsTr::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} seçildi", {{u"count", count}});
}
QString AppLocalizationsTr::receivedTitle() const { return u"Alınan dosyalar"_s; }
QString AppLocalizationsTr::receivingOff() const { return u"Alma kapalı"_s; }
QString AppLocalizationsTr::receivingOffNote() const { return u"Alma kapalı. Bu cihaz artık dosya kabul etmiyor."_s; }
QString AppLocalizationsTr::receivingOffQr() const {
    return u"Alma kapalı. QR kodunuzu göstermeden önce almayı açın."_s;
}
QString AppLocalizationsTr::receivingOn() const { return u"Alma açık"_s; }
QString AppLocalizationsTr::receivingOnNote() const { return u"Alma açık. Bu cihaz yeniden dosya kabul edebilir."_s; }
QString AppLocalizationsTr::receivingUnavailable() const {
    return u"Alma şu anda kullanılamıyor. Bu ağdaki diğer Quaylet kopyalarını kapatıp uygulamayı yeniden açın."_s;
}
QString AppLocalizationsTr::removeFromList() const { return u"Listeden kaldır"_s; }
QString AppLocalizationsTr::resetAction() const { return u"Bağlantıyı sıfırla"_s; }
// A single literal that holds two paragraphs separated by \n\n; the second paragraph states that
// the device list on this device is cleared as well.
QString AppLocalizationsTr::resetBody() const {
    return u"Bu cihaza yepyeni bir sertifika verilir. Diğer cihazlar artık bunun aynı cihaz olduğunu anlayamaz; bu yüzden alma kodunu tarayarak veya İki cihazı bağla ile onunla yeniden eşleşmeleri gerekir.\n\nBu cihazdaki cihaz listesi de temizlenir; geriye yalnızca bundan sonra eşleştirdikleriniz kalır."_s;
}
QString AppLocalizationsTr::resetDone() const {
    return u"Bağlantı sıfırlandı. Göndermek veya almak için diğer cihazları yeniden eşleştirin."_s;
}
QString AppLocalizationsTr::resetFailed() const { return u"Bağlantı sıfırlanamadı. Tekrar deneyin."_s; }
QString AppLocalizationsTr::resetTitle() const { return u"Bağlantı sıfırlansın mı?"_s; }
QString AppLocalizationsTr::resumeChooseFiles() const {
    return u"Sürdürmek için bu dosyaları yeniden seçip gönderin."_s;
}
QString AppLocalizationsTr::resumePair() const { return u"Bu cihazla yeniden eşleştirin, ardından gönderin."_s; }
QString AppLocalizationsTr::scanHint() const { return u"Quaylet QR kodunu çerçevenin ortasına getirin"_s; }
QString AppLocalizationsTr::scanTitle() const { return u"Quaylet kodunu tara"_s; }
QString AppLocalizationsTr::selectADevice() const { return u"Bir cihaz seçin"_s; }
QString AppLocalizationsTr::sendDeviceLabel() const { return u"Cihaz"_s; }
// size arrives already formatted as text, so this file never converts byte counts into units. A
// count of 2 with the size "3 MB" gives "2 dosya gönder (3 MB)"; the one form keeps {size} but
// fixes the digit at 1.
QString AppLocalizationsTr::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"1 dosya gönder ({size})", .other = u"{count} dosya gönder ({size})"}, {{u"count", count}, {u"size", size}});
}
// Variant for when no size is shown: it takes only the count and has no {size} marker.
QString AppLocalizationsTr::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"1 dosya gönder", .other = u"{count} dosya gönder"}, {{u"count", count}});
}
QString AppLocalizationsTr::sendFindNearby() const { return u"Yakındaki Quaylet cihazını bul"_s; }
QString AppLocalizationsTr::sendNoDevices() const { return u"Henüz Quaylet cihazı yok"_s; }
QString AppLocalizationsTr::sendNoFiles() const { return u"Göndermeye hazır dosya yok."_s; }
QString AppLocalizationsTr::sendPopupHint() const {
    return u"Diğer cihazda Quaylet uygulamasını açıp almayı açın; sonra onu yakında bulun, kodunu tarayın veya bu ağda arayın."_s;
}
QString AppLocalizationsTr::sendToDevice() const { return u"Bir cihaza gönder"_s; }
// A count of 5 gives "Paylaşılan 5 dosya göndermeye hazır.".
QString AppLocalizationsTr::sharedReady(quint64 count) const {
    return plural(count, {.one = u"Paylaşılan 1 dosya göndermeye hazır.", .other = u"Paylaşılan {count} dosya göndermeye hazır."}, {{u"count", count}});
}
QString AppLocalizationsTr::showReceiveCode() const { return u"Alma kodunu göster"_s; }
QString AppLocalizationsTr::syncAdd() const { return u"Eşitleme Ekle"_s; }
QString AppLocalizationsTr::syncDelete() const { return u"Eşitlemeyi Sil"_s; }
QString AppLocalizationsTr::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} ağda bulundu. Eşitleme hedefi güncellendi.", {{u"device", device}});
}
QString AppLocalizationsTr::syncRetryScan(const QString &device) const {
    // The number of attempts is written into the literal rather than passed as an argument; only
    // the device name is filled in.
    return formatMessage(u"Eşitleme 5 denemeden sonra {device} cihazına ulaşamadı. Ağ taranıyor.", {{u"device", device}});
}
// Takes the preformatted size as its only value, with no count.
QString AppLocalizationsTr::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} aktarıldı", {{u"size", size}});
}
QString AppLocalizationsTr::syncWholeMedia() const { return u"Tüm Fotoğraflar/Galeri"_s; }
QString AppLocalizationsTr::testingConnection() const { return u"Bağlantı test ediliyor…"_s; }
QString AppLocalizationsTr::thisDeviceQr() const { return u"Bu, bu cihazın QR kodu."_s; }
QString AppLocalizationsTr::tooltipDetailView() const { return u"Ayrıntı görünümü"_s; }
QString AppLocalizationsTr::tooltipOpenFolder() const { return u"Klasörü aç"_s; }
// The refresh tooltip is another word taken from the toolkit label set.
QString AppLocalizationsTr::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsTr::tooltipThumbnailView() const { return u"Küçük resim görünümü"_s; }
// item and device fill separate markers. With the item foto.jpg and the device Laptop the text
// reads "Aktarım tamamlandı — foto.jpg artık Laptop üzerinde.".
QString AppLocalizationsTr::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Aktarım tamamlandı — {item} artık {device} üzerinde.", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsTr::transfersEmpty() const { return u"Tamamlanan aktarımlarınız burada görünecek."_s; }

} // namespace quaylet
