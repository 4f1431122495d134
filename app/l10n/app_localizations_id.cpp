/*
 * Supplies Indonesian texts for the AppLocalizations messages. While the program starts up, the
 * file registers a creation function for the "id" code. A few buttons take their wording from a
 * cached lookup of the toolkit label table for "id". Messages without arguments return fixed
 * literals. Those with arguments pass a pattern and a list of named values to formatMessage, and
 * counted ones pass the count and their forms to plural. Every method is const and returns a new
 * QString, so calls can come in any order and nothing on the object changes after construction.
 */
#include "app/l10n/app_localizations_id.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Initializing this constant in the unnamed namespace is what runs the registration during the
// file's dynamic initialization. The bool itself is never read, so it is marked [[maybe_unused]].
// The same "id" code appears in labels() below and as the header's default locale name.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"id", &createAppLocalizations<AppLocalizationsId>);

// Looks up the toolkit labels for "id" only on the first call and returns that same reference
// afterwards. C++ runs this first initialization once, even if two threads call at the same time.
// Only a reference is cached, so the table that toolkitLabels returns must outlive every call to
// the messages that read from it.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"id");
    return own;
}

} // namespace

// Moves the given name into the base. None of the texts below read it, so any name passed in still
// gets these Indonesian strings.
AppLocalizationsId::AppLocalizationsId(QString localeName) : AppLocalizations(std::move(localeName)) {}

QString AppLocalizationsId::actionAccept() const { return u"Terima"_s; }
// Cancel, close, deny, delete and select-all read a field of the toolkit table instead of holding
// a literal. Changing their Indonesian wording therefore means changing that table, not this file.
QString AppLocalizationsId::actionCancel() const { return labels().cancel; }
QString AppLocalizationsId::actionChange() const { return u"Ubah"_s; }
QString AppLocalizationsId::actionClear() const { return u"Bersihkan"_s; }
// Close and deny both return the table's dismiss field, so these two actions always show identical
// text in this language.
QString AppLocalizationsId::actionClose() const { return labels().dismiss; }
QString AppLocalizationsId::actionConnect() const { return u"Hubungkan"_s; }
QString AppLocalizationsId::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsId::actionDeny() const { return labels().dismiss; }
QString AppLocalizationsId::actionDeselectAll() const { return u"Batalkan semua pilihan"_s; }
// One word serves for any number of files, because Indonesian nouns do not mark plural.
QString AppLocalizationsId::actionFiles() const { return u"File"_s; }
QString AppLocalizationsId::actionFilesInstead() const { return u"Pakai file saja"_s; }
QString AppLocalizationsId::actionFolder() const { return u"Folder"_s; }
QString AppLocalizationsId::actionMoveSelected() const { return u"Pindahkan yang dipilih"_s; }
QString AppLocalizationsId::actionOk() const { return u"OK"_s; }
QString AppLocalizationsId::actionOpenSettings() const { return u"Buka Setelan"_s; }
QString AppLocalizationsId::actionReset() const { return u"Setel ulang"_s; }
QString AppLocalizationsId::actionResume() const { return u"Lanjutkan"_s; }
QString AppLocalizationsId::actionSave() const { return u"Simpan"_s; }
QString AppLocalizationsId::actionScanNetwork() const { return u"Pindai jaringan ini"_s; }
QString AppLocalizationsId::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsId::actionSelectFiles() const { return u"Pilih File"_s; }
QString AppLocalizationsId::actionSelectFolder() const { return u"Pilih Folder"_s; }
QString AppLocalizationsId::actionSend() const { return u"Kirim"_s; }
QString AppLocalizationsId::actionTest() const { return u"Uji"_s; }
QString AppLocalizationsId::actionTryAgain() const { return u"Coba lagi"_s; }
// A fixed text with no placeholders. Like the other sentences here that name the app, it spells
// the name out in the literal instead of receiving it as an argument.
QString AppLocalizationsId::androidBackgroundStopped() const {
    return u"Android berhenti membiarkan Quaylet tetap terbuka di latar belakang, jadi perangkat ini tidak bisa dikirimi apa pun sampai Anda membuka aplikasinya lagi."_s;
}
QString AppLocalizationsId::anyDeviceDownload() const {
    return u"Perangkat lain belum punya Quaylet? Unduh di sana:"_s;
}
QString AppLocalizationsId::anyDeviceLinux() const { return u"Distribusi Linux utama mana pun juga bisa."_s; }
QString AppLocalizationsId::anyDeviceWorks() const {
    return u"Bisa dipakai di perangkat apa pun, dengan versi OS apa pun — iPhone, Android, Mac, Windows, dan Linux, lama maupun baru."_s;
}
QString AppLocalizationsId::bleHint() const {
    return u"Buka Quaylet di perangkat penerima dengan penerimaan aktif. Pencarian Bluetooth dimulai otomatis."_s;
}
QString AppLocalizationsId::bleScanning() const { return u"Memindai penerima di sekitar"_s; }
QString AppLocalizationsId::bleTitle() const { return u"Temukan perangkat Quaylet"_s; }
QString AppLocalizationsId::bleUnavailable() const {
    return u"Bluetooth tidak tersedia. Nyalakan Bluetooth dan izinkan Quaylet mengaksesnya."_s;
}
QString AppLocalizationsId::bleWaiting() const {
    return u"Belum ada apa pun. Biarkan Quaylet tetap terbuka di perangkat penerima dan pastikan penerimaan aktif di sana. Kode QR penerimaan juga selalu bisa dipakai."_s;
}
QString AppLocalizationsId::chooseFileFirst() const { return u"Pilih setidaknya satu file terlebih dahulu."_s; }
// The key in the argument list must match the {device} placeholder in the pattern, so the two are
// renamed together. The \n\n splits the text into two paragraphs. For the device "Laptop" the text
// begins "Laptop ingin terhubung".
QString AppLocalizationsId::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} ingin terhubung ke perangkat ini.\n\nJika Anda menerima, perangkat itu dapat mengirim file ke sini dan Anda dapat mengirim file ke perangkat itu. Terima hanya perangkat yang Anda kenali.", {{u"device", device}});
}
QString AppLocalizationsId::connectRequestTitle() const { return u"Permintaan koneksi"_s; }
QString AppLocalizationsId::dateToday() const { return u"Hari ini"_s; }
QString AppLocalizationsId::dateYesterday() const { return u"Kemarin"_s; }
// The caller's error text goes where {error} stands, after the colon. folderFailed, moveFailed,
// openFolderFailed, pickFailed and receiveFailed follow the same "prefix: {error}" shape.
QString AppLocalizationsId::deleteFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat menghapus file: {error}", {{u"error", error}});
}
// Names no file and gives no count. deleteReceivedOne, below, quotes the single file's name
// instead.
QString AppLocalizationsId::deleteReceivedMany() const {
    return u"File ini akan dihapus permanen dari daftar terima Quaylet."_s;
}
// The typographic quotes “ ” are part of the pattern, outside the placeholder, so the caller
// passes the bare name. For "foto.jpg" the text begins "“foto.jpg” akan dihapus".
QString AppLocalizationsId::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}” akan dihapus permanen dari daftar terima Quaylet.", {{u"name", name}});
}
// Only the .other form is supplied, because Indonesian nouns and verbs do not change with number.
// Under CLDR plural rules Indonesian puts every number, 1 included, in the other category. A count
// of 3 gives "Hapus 3 file yang diterima?".
QString AppLocalizationsId::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.other = u"Hapus {count} file yang diterima?"}, {{u"count", count}});
}
QString AppLocalizationsId::deviceActionHelp() const {
    return u"Gunakan Pindai, Sekitar, Jaringan, atau QR untuk menghubungkan perangkat lain."_s;
}
QString AppLocalizationsId::deviceGettingReady() const {
    // Close in meaning to pairNotReady further down, but the two are separate messages with
    // slightly different wording, so editing one leaves the other as it is.
    return u"Perangkat ini masih bersiap. Coba lagi sebentar lagi."_s;
}
QString AppLocalizationsId::deviceNameHelper() const { return u"Ditampilkan di kode QR dan pencarian Bluetooth."_s; }
QString AppLocalizationsId::deviceNameHint() const { return u"mis. PonselSaya"_s; }
QString AppLocalizationsId::deviceNameTitle() const { return u"Nama perangkat"_s; }
QString AppLocalizationsId::deviceNameUpdated() const {
    return u"Nama perangkat diperbarui. Tampilkan kode QR baru untuk membagikannya."_s;
}
QString AppLocalizationsId::deviceNearbyText() const { return u"Sekitar"_s; }
QString AppLocalizationsId::deviceNearbyTooltip() const {
    return u"Temukan perangkat Quaylet di sekitar lewat Bluetooth"_s;
}
QString AppLocalizationsId::deviceNetworkText() const { return u"Jaringan"_s; }
QString AppLocalizationsId::deviceNetworkTooltip() const {
    return u"Pindai jaringan ini untuk mencari penerima Quaylet"_s;
}
QString AppLocalizationsId::devicesTitle() const { return u"Perangkat"_s; }
// Same single-form plural as the other counted messages here. A count of 2 gives "2 perangkat
// kedaluwarsa telah dihapus.".
QString AppLocalizationsId::expiredRemoved(quint64 count) const {
    return plural(count, {.other = u"{count} perangkat kedaluwarsa telah dihapus."}, {{u"count", count}});
}
// Because 1 also falls in the other category, a count of 1 gives "1 file dihapus." with the same
// words as any larger count.
QString AppLocalizationsId::filesDeleted(quint64 count) const {
    return plural(count, {.other = u"{count} file dihapus."}, {{u"count", count}});
}
QString AppLocalizationsId::filterAll() const { return u"Semua"_s; }
QString AppLocalizationsId::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsId::filterDocs() const { return u"Dokumen"_s; }
QString AppLocalizationsId::filterQuayletAlbum() const { return u"Album Quaylet"_s; }
QString AppLocalizationsId::filterVideos() const { return u"Video"_s; }
QString AppLocalizationsId::folderEmpty() const { return u"Folder itu tidak berisi file untuk dikirim."_s; }
QString AppLocalizationsId::folderFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat membaca folder itu: {error}", {{u"error", error}});
}
QString AppLocalizationsId::folderPickTitle() const { return u"Pilih folder untuk dikirim"_s; }
QString AppLocalizationsId::folderPickerFailed() const { return u"Tidak dapat membuka pemilih folder."_s; }
// Two named values fill the pattern. Their order in the list does not have to follow their order
// in the text. With count 12 and folder "Liburan" the result is "Folder “Liburan” siap — 12
// file.".
QString AppLocalizationsId::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.other = u"Folder “{folder}” siap — {count} file."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsId::identityExpired() const {
    return u"Identitas perangkat ini sudah kedaluwarsa. Pindai kode QR barunya."_s;
}
QString AppLocalizationsId::libraryMore() const { return u"Pilih kategori lain untuk melihat sisa galeri Anda."_s; }
// Returns the same word as permissionPhotos, while the video label matches filterVideos. Each
// message is still its own method and can be changed alone.
QString AppLocalizationsId::mediaLabelPhoto() const { return u"Foto"_s; }
QString AppLocalizationsId::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsId::menuEditDeviceName() const { return u"Edit nama perangkat"_s; }
QString AppLocalizationsId::menuGridView() const { return u"Tampilan kisi"_s; }
QString AppLocalizationsId::menuListView() const { return u"Tampilan daftar"_s; }
QString AppLocalizationsId::moveFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat memindahkan file: {error}", {{u"error", error}});
}
QString AppLocalizationsId::moveFailedTitle() const { return u"Beberapa file tidak dapat dipindahkan"_s; }
// The count is the number of items that were already in the album. A count of 4 gives "4 sudah ada
// di album, jadi tidak ada yang disimpan dua kali.".
QString AppLocalizationsId::moveSummaryGallery(quint64 count) const {
    return plural(count, {.other = u"{count} sudah ada di album, jadi tidak ada yang disimpan dua kali."}, {{u"count", count}});
}
// The count is the number of non-media files left behind. A count of 2 gives "2 file non-media
// tetap di Diterima.".
QString AppLocalizationsId::moveSummaryKept(quint64 count) const {
    return plural(count, {.other = u"{count} file non-media tetap di Diterima."}, {{u"count", count}});
}
QString AppLocalizationsId::moveSummaryMoved(quint64 count) const {
    return plural(count, {.other = u"{count} file dipindahkan."}, {{u"count", count}});
}
QString AppLocalizationsId::moveToFolder() const { return u"Pindahkan ke folder"_s; }
// myFilesTitle and navSend return the same text, "File Saya". Changing one does not change the
// other.
QString AppLocalizationsId::myFilesTitle() const { return u"File Saya"_s; }
QString AppLocalizationsId::navReceived() const { return u"Diterima"_s; }
QString AppLocalizationsId::navSend() const { return u"File Saya"_s; }
QString AppLocalizationsId::navTransfers() const { return u"Transfer"_s; }
// An em dash joins the two clauses. With device "Tablet" the result is "Tablet sudah diminta
// terhubung — terima di sana.".
QString AppLocalizationsId::networkAsked(const QString &device) const {
    return formatMessage(u"{device} sudah diminta terhubung — terima di sana.", {{u"device", device}});
}
QString AppLocalizationsId::networkDevicesTitle() const { return u"Perangkat di jaringan ini"_s; }
QString AppLocalizationsId::networkFailed() const { return u"Tidak dapat memindai jaringan ini."_s; }
QString AppLocalizationsId::networkLooking() const { return u"Mencari perangkat Quaylet di jaringan ini…"_s; }
// With device "Laptop" the result is "Laptop tidak menjawab.".
QString AppLocalizationsId::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} tidak menjawab.", {{u"device", device}});
}
QString AppLocalizationsId::networkNone() const {
    return u"Tidak ada perangkat Quaylet yang menjawab di jaringan ini."_s;
}
QString AppLocalizationsId::networkShort() const { return u"Jaringan ini"_s; }
QString AppLocalizationsId::noDevicesYet() const {
    return u"Belum ada perangkat yang terhubung. Pindai kode QR atau temukan perangkat di sekitar."_s;
}
QString AppLocalizationsId::openFolderFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat membuka folder: {error}", {{u"error", error}});
}
QString AppLocalizationsId::pairBody() const {
    return u"Pilih dua perangkat yang tidak dapat saling menemukan. Keduanya menerima detail satu sama lain melalui perangkat ini, jadi tidak ada yang memerlukan kamera atau Bluetooth sendiri."_s;
}
// Both names are required and fill separate placeholders. With "A" and "B" the result is "A dan B
// sekarang dapat saling melihat.".
QString AppLocalizationsId::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} dan {second} sekarang dapat saling melihat.", {{u"first", first}, {u"second", second}});
}
// Uses the same two keys as pairDone. The text names both devices because either one may be the
// one that failed.
QString AppLocalizationsId::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Tidak dapat menjangkau {first} atau {second}. Buka Quaylet di keduanya dan biarkan keduanya tetap di jaringan ini.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsId::pairNotReady() const { return u"Perangkat ini masih memulai. Coba lagi sebentar lagi."_s; }
QString AppLocalizationsId::pairTitle() const { return u"Hubungkan dua perangkat"_s; }
// Only {device} is substituted. The rest of the sentence is fixed.
QString AppLocalizationsId::peerPinned(const QString &device) const {
    return formatMessage(u"{device} siap untuk koneksi yang disematkan.", {{u"device", device}});
}
QString AppLocalizationsId::peerCertificateChanged() const { return u"Sertifikat berubah — hubungkan ulang"_s; }
QString AppLocalizationsId::peerPinnedReady() const { return u"Disematkan dan siap mengirim"_s; }
QString AppLocalizationsId::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} telah dihapus.", {{u"device", device}});
}
QString AppLocalizationsId::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} menjawab — sematan terverifikasi.", {{u"device", device}});
}
// Same text as mediaLabelPhoto, kept as a separate method.
QString AppLocalizationsId::permissionPhotos() const { return u"Foto"_s; }
QString AppLocalizationsId::photoAllow() const { return u"Izinkan akses foto"_s; }
QString AppLocalizationsId::photoAskMessage() const {
    return u"Izinkan Quaylet membaca galeri foto Anda, lalu foto dan video Anda akan muncul di sini, siap dikirim. Tidak ada yang keluar dari perangkat sampai Anda mengirimnya."_s;
}
QString AppLocalizationsId::photoAskTitle() const { return u"Kirim foto dari ponsel ini"_s; }
QString AppLocalizationsId::photoChooseMore() const { return u"Pilih lagi"_s; }
QString AppLocalizationsId::photoLimited() const { return u"Hanya foto yang Anda bagikan yang terlihat."_s; }
QString AppLocalizationsId::photoNoneAlbumMessage() const {
    return u"Foto dan video yang diterima Quaylet disimpan ke album ini di Foto atau Galeri."_s;
}
QString AppLocalizationsId::photoNoneAlbumTitle() const { return u"Belum ada apa pun di album Quaylet"_s; }
QString AppLocalizationsId::photoNoneFilterMessage() const {
    return u"Coba filter lain, atau jelajahi file untuk mengirim yang lain."_s;
}
QString AppLocalizationsId::photoNoneMessage() const {
    return u"Galeri foto ini masih kosong. Anda tetap dapat menjelajahi file untuk dikirim."_s;
}
QString AppLocalizationsId::photoNonePhotos() const { return u"Tidak ada foto"_s; }
QString AppLocalizationsId::photoNoneTitle() const { return u"Tidak ada foto atau video"_s; }
QString AppLocalizationsId::photoNoneVideos() const { return u"Tidak ada video"_s; }
QString AppLocalizationsId::photoOffMessage() const {
    return u"Quaylet tidak dapat melihat galeri foto Anda. Aktifkan akses Foto di Setelan, atau pilih file dengan cara lain."_s;
}
QString AppLocalizationsId::photoOffTitle() const { return u"Akses foto nonaktif"_s; }
// The desktop variant refers to "this computer", while photoUnavailableMessage below refers to the
// platform and points to the Files action.
QString AppLocalizationsId::photoUnavailableDesk() const {
    return u"Komputer ini tidak memiliki galeri foto untuk dibaca. Pilih saja file yang akan dikirim."_s;
}
QString AppLocalizationsId::photoUnavailableMessage() const {
    return u"Platform ini tidak memiliki galeri foto untuk dibaca. Gunakan File untuk memilih yang akan dikirim."_s;
}
QString AppLocalizationsId::photoUnavailableTitle() const { return u"Galeri foto tidak tersedia di sini"_s; }
QString AppLocalizationsId::pickFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat membuka pemilih file: {error}", {{u"error", error}});
}
QString AppLocalizationsId::privacyTitle() const { return u"Privasi dan penafian"_s; }
// Only the number followed by a percent sign. The value arrives as quint64 and no range check
// happens here, so 42 gives "42%" and a value above 100 passes through as it is.
QString AppLocalizationsId::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsId::readyToConnect() const { return u"Siap terhubung"_s; }
QString AppLocalizationsId::receiveCodeOff() const { return u"Aktifkan penerimaan sebelum menampilkan kode ini."_s; }
QString AppLocalizationsId::receiveCodeScan() const { return u"Biarkan perangkat lain memindai kode ini."_s; }
QString AppLocalizationsId::receiveFailed(const QString &error) const {
    return formatMessage(u"Tidak dapat mulai menerima: {error}", {{u"error", error}});
}
QString AppLocalizationsId::receiveHint() const {
    return u"Pindai kode ini dari dalam Quaylet di perangkat lain. Aplikasi kamera hanya dapat menampilkannya sebagai teks."_s;
}
QString AppLocalizationsId::receiveTitle() const { return u"Terima file"_s; }
QString AppLocalizationsId::receivedEmpty() const { return u"Belum ada apa pun di sini"_s; }
QString AppLocalizationsId::receivedEmptyHint() const {
    return u"File yang Anda terima akan muncul di sini, siap diteruskan."_s;
}
// Goes through formatMessage rather than plural, because the wording does not change with the
// count. A count of 5 gives "5 dipilih".
QString AppLocalizationsId::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} dipilih", {{u"count", count}});
}
QString AppLocalizationsId::receivedTitle() const { return u"File yang diterima"_s; }
QString AppLocalizationsId::receivingOff() const { return u"Penerimaan nonaktif"_s; }
QString AppLocalizationsId::receivingOffNote() const {
    return u"Penerimaan nonaktif. Perangkat ini tidak lagi menerima file."_s;
}
QString AppLocalizationsId::receivingOffQr() const {
    return u"Penerimaan nonaktif. Aktifkan sebelum menampilkan kode QR Anda."_s;
}
QString AppLocalizationsId::receivingOn() const { return u"Penerimaan aktif"_s; }
QString AppLocalizationsId::receivingOnNote() const {
    return u"Penerimaan aktif. Perangkat ini dapat menerima file lagi."_s;
}
QString AppLocalizationsId::receivingUnavailable() const {
    return u"Penerimaan tidak tersedia saat ini. Tutup salinan Quaylet lain di jaringan ini lalu buka kembali."_s;
}
QString AppLocalizationsId::removeFromList() const { return u"Hapus dari daftar"_s; }
QString AppLocalizationsId::resetAction() const { return u"Setel ulang koneksi"_s; }
// Two paragraphs separated by \n\n. The first explains the new certificate and re-pairing, and the
// second explains that the device list is emptied.
QString AppLocalizationsId::resetBody() const {
    return u"Perangkat ini akan mendapat sertifikat yang benar-benar baru. Perangkat lain tidak dapat lagi mengenali bahwa ini perangkat yang sama, jadi harus disandingkan lagi — dengan memindai kode penerimaan, atau lewat Hubungkan dua perangkat.\n\nDaftar perangkat di perangkat ini juga dikosongkan, sehingga yang tersisa hanyalah perangkat yang Anda sandingkan mulai sekarang."_s;
}
QString AppLocalizationsId::resetDone() const {
    return u"Koneksi disetel ulang. Sandingkan perangkat lain lagi untuk mengirim atau menerima."_s;
}
QString AppLocalizationsId::resetFailed() const { return u"Tidak dapat menyetel ulang koneksi. Coba lagi."_s; }
QString AppLocalizationsId::resetTitle() const { return u"Setel ulang koneksi?"_s; }
QString AppLocalizationsId::resumeChooseFiles() const {
    return u"Pilih file tersebut lagi, lalu kirim untuk melanjutkan."_s;
}
QString AppLocalizationsId::resumePair() const { return u"Sandingkan lagi dengan perangkat itu, lalu kirim."_s; }
QString AppLocalizationsId::scanHint() const { return u"Posisikan kode QR Quaylet di tengah bingkai"_s; }
QString AppLocalizationsId::scanTitle() const { return u"Pindai kode Quaylet"_s; }
QString AppLocalizationsId::selectADevice() const { return u"Pilih perangkat"_s; }
QString AppLocalizationsId::sendDeviceLabel() const { return u"Perangkat"_s; }
// Unlike most counted messages here, this one also supplies .one. That form writes the digit 1
// itself and omits {count}, so it only reads correctly when chosen for a count of exactly 1. With
// count 3 and size "2 MB", the other form gives "Kirim 3 file (2 MB)".
QString AppLocalizationsId::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Kirim 1 file ({size})", .other = u"Kirim {count} file ({size})"}, {{u"count", count}, {u"size", size}});
}
// The same two forms without the size. A count of 7 in the other form gives "Kirim 7 file".
QString AppLocalizationsId::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Kirim 1 file", .other = u"Kirim {count} file"}, {{u"count", count}});
}
QString AppLocalizationsId::sendFindNearby() const { return u"Temukan perangkat Quaylet di sekitar"_s; }
QString AppLocalizationsId::sendNoDevices() const { return u"Belum ada perangkat Quaylet"_s; }
QString AppLocalizationsId::sendNoFiles() const { return u"Tidak ada file yang siap dikirim."_s; }
QString AppLocalizationsId::sendPopupHint() const {
    return u"Buka Quaylet di perangkat lain dengan penerimaan aktif, lalu temukan di sekitar, pindai kodenya, atau cari di jaringan ini."_s;
}
QString AppLocalizationsId::sendToDevice() const { return u"Kirim ke perangkat"_s; }
// Single other form. A count of 2 gives "2 file bersama siap dikirim.".
QString AppLocalizationsId::sharedReady(quint64 count) const {
    return plural(count, {.other = u"{count} file bersama siap dikirim."}, {{u"count", count}});
}
QString AppLocalizationsId::showReceiveCode() const { return u"Tampilkan kode penerimaan"_s; }
QString AppLocalizationsId::syncAdd() const { return u"Tambah Sinkronisasi"_s; }
QString AppLocalizationsId::syncDelete() const { return u"Hapus Sinkronisasi"_s; }
QString AppLocalizationsId::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} ditemukan di jaringan. Tujuan sinkronisasi diperbarui.", {{u"device", device}});
}
// The number 5 is part of the fixed text, not an argument, so the device name is the only value
// filled in.
QString AppLocalizationsId::syncRetryScan(const QString &device) const {
    return formatMessage(u"Sinkronisasi tidak dapat menjangkau {device} setelah 5 kali mencoba. Memindai jaringan.", {{u"device", device}});
}
// The size arrives as an already formatted string and is inserted as it is. "3 MB" gives "3 MB
// ditransfer".
QString AppLocalizationsId::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} ditransfer", {{u"size", size}});
}
QString AppLocalizationsId::syncWholeMedia() const { return u"Seluruh Foto/Galeri"_s; }
QString AppLocalizationsId::testingConnection() const { return u"Menguji koneksi…"_s; }
QString AppLocalizationsId::thisDeviceQr() const { return u"Ini kode QR perangkat ini."_s; }
QString AppLocalizationsId::tooltipDetailView() const { return u"Tampilan detail"_s; }
QString AppLocalizationsId::tooltipOpenFolder() const { return u"Buka folder"_s; }
// A fixed literal here, not a field of the toolkit label table.
QString AppLocalizationsId::tooltipRefresh() const { return u"Segarkan"_s; }
QString AppLocalizationsId::tooltipThumbnailView() const { return u"Tampilan gambar mini"_s; }
// Two placeholders, item then device. With item "foto.jpg" and device "Laptop" the result is
// "Transfer selesai — foto.jpg ada di Laptop.".
QString AppLocalizationsId::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Transfer selesai — {item} ada di {device}.", {{u"item", item}, {u"device", device}});
}
// The empty-state text for the transfers list, returned as a plain literal.
QString AppLocalizationsId::transfersEmpty() const { return u"Transfer yang sudah selesai akan muncul di sini."_s; }

} // namespace quaylet
