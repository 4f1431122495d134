#pragma once

// The message catalogue: every text the app shows its user, in the language
// chosen from the user's preferred locales. Qt Core only, so the transfer
// service can use it as well as the screens.
//
// A screen asks for the catalogue of its place in the object tree,
//   const AppLocalizations &l10n = AppLocalizations::of(this);
//   label->setText(l10n.folderReady(files.size(), folderName));
// and calls a message by its key. Counts are written with the digits 0-9 and
// no grouping; text arguments are inserted exactly as given.

#include "app/l10n/message_format.h"
#include "app/l10n/plural_rules.h"
#include "platform/errors.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace quaylet {

class AppLocalizations;

namespace detail {

// The stateless loader the localisation scope asks for a catalogue; one
// constant instance (AppLocalizations::delegate) serves the whole program.
class AppLocalizationsDelegate {
public:
    // True exactly when the locale's normalised language code is supported.
    bool isSupported(const QLocale &locale) const;
    bool isSupported(const QString &locale) const;
    // Already finished when returned: loading never waits.
    QFuture<std::shared_ptr<const AppLocalizations>> load(const QString &locale) const;
    // The catalogue depends only on the locale, never on the loader instance.
    bool shouldReload(const AppLocalizationsDelegate &) const { return false; }
};

} // namespace detail

// The abstract catalogue. Each language derives from it directly and defines
// every message; a language missing one does not compile.
class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName);
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // The canonical language code of this catalogue ("en", "ar", ...): the
    // locale of date patterns, and the language whose plural rules apply.
    const QString &localeName() const { return localeName_; }

    // The catalogue of the nearest LocalizationScope enclosing `context` (the
    // object itself or one of its ancestors). Never returns nothing: without a
    // scope it throws platform::StateError, because that is a programming
    // error the caller cannot recover from in a meaningful way.
    static const AppLocalizations &of(const QObject *context);

    static const detail::AppLocalizationsDelegate delegate;

    // The 173 messages, by key. Counts and percentages are non-negative.
    // en: "Accept"
    virtual QString actionAccept() const = 0;
    // en: the toolkit label "Cancel"
    virtual QString actionCancel() const = 0;
    // en: "Change"
    virtual QString actionChange() const = 0;
    // en: "Clear"
    virtual QString actionClear() const = 0;
    // en: the toolkit label "Close"
    virtual QString actionClose() const = 0;
    // en: "Connect"
    virtual QString actionConnect() const = 0;
    // en: the toolkit label "Delete"
    virtual QString actionDelete() const = 0;
    // en: "Deny"
    virtual QString actionDeny() const = 0;
    // en: "Deselect all"
    virtual QString actionDeselectAll() const = 0;
    // en: "Files"
    virtual QString actionFiles() const = 0;
    // en: "Files instead"
    virtual QString actionFilesInstead() const = 0;
    // en: "Folder"
    virtual QString actionFolder() const = 0;
    // en: "Move selected"
    virtual QString actionMoveSelected() const = 0;
    // en: "OK"
    virtual QString actionOk() const = 0;
    // en: "Open Settings"
    virtual QString actionOpenSettings() const = 0;
    // en: "Reset"
    virtual QString actionReset() const = 0;
    // en: "Resume"
    virtual QString actionResume() const = 0;
    // en: "Save"
    virtual QString actionSave() const = 0;
    // en: "Scan this network"
    virtual QString actionScanNetwork() const = 0;
    // en: the toolkit label "Select all"
    virtual QString actionSelectAll() const = 0;
    // en: "Select File(s)"
    virtual QString actionSelectFiles() const = 0;
    // en: "Select Folder"
    virtual QString actionSelectFolder() const = 0;
    // en: "Send"
    virtual QString actionSend() const = 0;
    // en: "Test"
    virtual QString actionTest() const = 0;
    // en: "Try again"
    virtual QString actionTryAgain() const = 0;
    // en: "Android stopped keeping Quaylet open in the background, so this device cannot be sent to until  ...
    virtual QString androidBackgroundStopped() const = 0;
    // en: "No Quaylet on the other device yet? Download it there:"
    virtual QString anyDeviceDownload() const = 0;
    // en: "Any major Linux distribution works too."
    virtual QString anyDeviceLinux() const = 0;
    // en: "Works with any device, on any OS version — iPhone, Android, Mac, Windows and Linux, old or new."
    virtual QString anyDeviceWorks() const = 0;
    // en: "Open Quaylet on the receiving device with receiving enabled. Bluetooth discovery starts automat ...
    virtual QString bleHint() const = 0;
    // en: "Scanning nearby receivers"
    virtual QString bleScanning() const = 0;
    // en: "Find Quaylet devices"
    virtual QString bleTitle() const = 0;
    // en: "Bluetooth is unavailable. Turn it on and allow Bluetooth access for Quaylet."
    virtual QString bleUnavailable() const = 0;
    // en: "Nothing yet. Keep Quaylet open on the receiving device and check that receiving is switched on  ...
    virtual QString bleWaiting() const = 0;
    // en: "Choose at least one file first."
    virtual QString chooseFileFirst() const = 0;
    // en: "{device} wants to connect to this device.\n\nIf you accept, it can send files here and you can  ...
    virtual QString connectRequestBody(const QString &device) const = 0;
    // en: "Connection request"
    virtual QString connectRequestTitle() const = 0;
    // en: "Today"
    virtual QString dateToday() const = 0;
    // en: "Yesterday"
    virtual QString dateYesterday() const = 0;
    // en: "Could not delete files: {error}"
    virtual QString deleteFailed(const QString &error) const = 0;
    // en: "These files will be permanently removed from Quaylet receipts."
    virtual QString deleteReceivedMany() const = 0;
    // en: "“{name}” will be permanently removed from Quaylet receipts."
    virtual QString deleteReceivedOne(const QString &name) const = 0;
    // en: plural: "Delete received file?" / "Delete {count} received files?"
    virtual QString deleteReceivedTitle(quint64 count) const = 0;
    // en: "Use Scan, Nearby, Network, or QR to connect another device."
    virtual QString deviceActionHelp() const = 0;
    // en: "This device is still getting ready. Try again in a moment."
    virtual QString deviceGettingReady() const = 0;
    // en: "Shown in QR and Bluetooth discovery."
    virtual QString deviceNameHelper() const = 0;
    // en: "e.g. BigPhone"
    virtual QString deviceNameHint() const = 0;
    // en: "Device name"
    virtual QString deviceNameTitle() const = 0;
    // en: "Device name updated. Show a new QR code to share it."
    virtual QString deviceNameUpdated() const = 0;
    // en: "Nearby"
    virtual QString deviceNearbyText() const = 0;
    // en: "Find Quaylet devices nearby over Bluetooth"
    virtual QString deviceNearbyTooltip() const = 0;
    // en: "Network"
    virtual QString deviceNetworkText() const = 0;
    // en: "Scan this network for Quaylet receivers"
    virtual QString deviceNetworkTooltip() const = 0;
    // en: "Devices"
    virtual QString devicesTitle() const = 0;
    // en: plural: "1 expired device was removed." / "{count} expired devices were removed."
    virtual QString expiredRemoved(quint64 count) const = 0;
    // en: plural: "1 file deleted." / "{count} files deleted."
    virtual QString filesDeleted(quint64 count) const = 0;
    // en: "All"
    virtual QString filterAll() const = 0;
    // en: "Audio"
    virtual QString filterAudio() const = 0;
    // en: "Docs"
    virtual QString filterDocs() const = 0;
    // en: "Quaylet album"
    virtual QString filterQuayletAlbum() const = 0;
    // en: "Videos"
    virtual QString filterVideos() const = 0;
    // en: "That folder has no files to send."
    virtual QString folderEmpty() const = 0;
    // en: "Could not read that folder: {error}"
    virtual QString folderFailed(const QString &error) const = 0;
    // en: "Choose a folder to send"
    virtual QString folderPickTitle() const = 0;
    // en: "Could not open the folder picker."
    virtual QString folderPickerFailed() const = 0;
    // en: plural: "Folder “{folder}” ready — 1 file." / "Folder “{folder}” ready — {count} files."
    virtual QString folderReady(quint64 count, const QString &folder) const = 0;
    // en: "This device identity expired. Scan its new QR code."
    virtual QString identityExpired() const = 0;
    // en: "Pick another category to see the rest of your library."
    virtual QString libraryMore() const = 0;
    // en: "Photo"
    virtual QString mediaLabelPhoto() const = 0;
    // en: "Video"
    virtual QString mediaLabelVideo() const = 0;
    // en: "Edit device name"
    virtual QString menuEditDeviceName() const = 0;
    // en: "Grid view"
    virtual QString menuGridView() const = 0;
    // en: "List view"
    virtual QString menuListView() const = 0;
    // en: "Could not move files: {error}"
    virtual QString moveFailed(const QString &error) const = 0;
    // en: "Some files could not be moved"
    virtual QString moveFailedTitle() const = 0;
    // en: plural: "1 was already in the album, so nothing was saved twice." / "{count} were already in the ...
    virtual QString moveSummaryGallery(quint64 count) const = 0;
    // en: plural: "1 non-media file kept in Received." / "{count} non-media files kept in Received."
    virtual QString moveSummaryKept(quint64 count) const = 0;
    // en: plural: "1 file moved." / "{count} files moved."
    virtual QString moveSummaryMoved(quint64 count) const = 0;
    // en: "Move to folder"
    virtual QString moveToFolder() const = 0;
    // en: "My Files"
    virtual QString myFilesTitle() const = 0;
    // en: "Received"
    virtual QString navReceived() const = 0;
    // en: "My Files"
    virtual QString navSend() const = 0;
    // en: "Transfers"
    virtual QString navTransfers() const = 0;
    // en: "Asked {device} to connect — accept it there."
    virtual QString networkAsked(const QString &device) const = 0;
    // en: "Devices on this network"
    virtual QString networkDevicesTitle() const = 0;
    // en: "Could not scan this network."
    virtual QString networkFailed() const = 0;
    // en: "Looking for Quaylet devices on this network…"
    virtual QString networkLooking() const = 0;
    // en: "{device} did not answer."
    virtual QString networkNoAnswer(const QString &device) const = 0;
    // en: "No Quaylet device answered on this network."
    virtual QString networkNone() const = 0;
    // en: "This network"
    virtual QString networkShort() const = 0;
    // en: "No devices connected yet. Scan a QR code or find a device nearby."
    virtual QString noDevicesYet() const = 0;
    // en: "Could not open the folder: {error}"
    virtual QString openFolderFailed(const QString &error) const = 0;
    // en: "Pick two devices that cannot find each other. They are handed each other’s details through this ...
    virtual QString pairBody() const = 0;
    // en: "{first} and {second} can now see each other."
    virtual QString pairDone(const QString &first, const QString &second) const = 0;
    // en: "Could not reach {first} or {second}. Open Quaylet on both and keep them on this network."
    virtual QString pairFailed(const QString &first, const QString &second) const = 0;
    // en: "This device is still starting up. Try again in a moment."
    virtual QString pairNotReady() const = 0;
    // en: "Connect two devices"
    virtual QString pairTitle() const = 0;
    // en: "Certificate changed — reconnect to send"
    virtual QString peerCertificateChanged() const = 0;
    // en: "{device} is ready for a pinned connection."
    virtual QString peerPinned(const QString &device) const = 0;
    // en: "Pinned and ready to send"
    virtual QString peerPinnedReady() const = 0;
    // en: "{device} was removed."
    virtual QString peerRemoved(const QString &device) const = 0;
    // en: "{device} answered — pin verified."
    virtual QString peerTestOk(const QString &device) const = 0;
    // en: "Photos"
    virtual QString permissionPhotos() const = 0;
    // en: "Allow photo access"
    virtual QString photoAllow() const = 0;
    // en: "Allow Quaylet to read your photo library and your photos and videos show up here, ready to send ...
    virtual QString photoAskMessage() const = 0;
    // en: "Send photos from this phone"
    virtual QString photoAskTitle() const = 0;
    // en: "Choose more"
    virtual QString photoChooseMore() const = 0;
    // en: "Only the photos you shared are visible."
    virtual QString photoLimited() const = 0;
    // en: "Photos and videos Quaylet receives are filed into this album in Photos or the Gallery."
    virtual QString photoNoneAlbumMessage() const = 0;
    // en: "Nothing in the Quaylet album yet"
    virtual QString photoNoneAlbumTitle() const = 0;
    // en: "Try another filter, or browse files to send something else."
    virtual QString photoNoneFilterMessage() const = 0;
    // en: "Nothing in this photo library yet. You can still browse files to send."
    virtual QString photoNoneMessage() const = 0;
    // en: "No photos found"
    virtual QString photoNonePhotos() const = 0;
    // en: "No photos or videos found"
    virtual QString photoNoneTitle() const = 0;
    // en: "No videos found"
    virtual QString photoNoneVideos() const = 0;
    // en: "Quaylet cannot see your photo library. Turn on Photos access in Settings, or pick files another ...
    virtual QString photoOffMessage() const = 0;
    // en: "Photo access is off"
    virtual QString photoOffTitle() const = 0;
    // en: "This computer has no photo library to read. Select the files to send instead."
    virtual QString photoUnavailableDesk() const = 0;
    // en: "This platform has no photo library to read. Use Files to pick what to send."
    virtual QString photoUnavailableMessage() const = 0;
    // en: "Photo library is not available here"
    virtual QString photoUnavailableTitle() const = 0;
    // en: "Could not open the file picker: {error}"
    virtual QString pickFailed(const QString &error) const = 0;
    // en: "Privacy and disclaimer"
    virtual QString privacyTitle() const = 0;
    // en: "{percent}%"
    virtual QString progressPercent(quint64 percent) const = 0;
    // en: "Ready to connect"
    virtual QString readyToConnect() const = 0;
    // en: "Turn receiving on before showing this code."
    virtual QString receiveCodeOff() const = 0;
    // en: "Let the other device scan this code."
    virtual QString receiveCodeScan() const = 0;
    // en: "Could not start receiving: {error}"
    virtual QString receiveFailed(const QString &error) const = 0;
    // en: "Scan this code from inside Quaylet on the other device. A camera app can only show it as text."
    virtual QString receiveHint() const = 0;
    // en: "Receive files"
    virtual QString receiveTitle() const = 0;
    // en: "Nothing here yet"
    virtual QString receivedEmpty() const = 0;
    // en: "Files you receive land here, ready to forward on."
    virtual QString receivedEmptyHint() const = 0;
    // en: "{count} selected"
    virtual QString receivedSelected(quint64 count) const = 0;
    // en: "Received files"
    virtual QString receivedTitle() const = 0;
    // en: "Receiving is off"
    virtual QString receivingOff() const = 0;
    // en: "Receiving is off. This device is no longer accepting files."
    virtual QString receivingOffNote() const = 0;
    // en: "Receiving is off. Turn it on before showing your QR code."
    virtual QString receivingOffQr() const = 0;
    // en: "Receiving is on"
    virtual QString receivingOn() const = 0;
    // en: "Receiving is on. This device can accept files again."
    virtual QString receivingOnNote() const = 0;
    // en: "Receiving is unavailable right now. Close other copies of Quaylet on this network and reopen."
    virtual QString receivingUnavailable() const = 0;
    // en: "Remove from list"
    virtual QString removeFromList() const = 0;
    // en: "Reset connection"
    virtual QString resetAction() const = 0;
    // en: "This device is given a brand new certificate. Other devices can no longer tell that it is the s ...
    virtual QString resetBody() const = 0;
    // en: "Connection reset. Pair other devices again to send or receive."
    virtual QString resetDone() const = 0;
    // en: "Could not reset the connection. Try again."
    virtual QString resetFailed() const = 0;
    // en: "Reset connection?"
    virtual QString resetTitle() const = 0;
    // en: "Choose those files again, then send to resume."
    virtual QString resumeChooseFiles() const = 0;
    // en: "Pair with that device again, then send."
    virtual QString resumePair() const = 0;
    // en: "Center a Quaylet QR code in the frame"
    virtual QString scanHint() const = 0;
    // en: "Scan Quaylet code"
    virtual QString scanTitle() const = 0;
    // en: "Select a device"
    virtual QString selectADevice() const = 0;
    // en: "Device"
    virtual QString sendDeviceLabel() const = 0;
    // en: plural: "Send 1 file ({size})" / "Send {count} files ({size})"
    virtual QString sendFilesAction(quint64 count, const QString &size) const = 0;
    // en: plural: "Send 1 file" / "Send {count} files"
    virtual QString sendFilesActionNoSize(quint64 count) const = 0;
    // en: "Find nearby Quaylet device"
    virtual QString sendFindNearby() const = 0;
    // en: "No Quaylet devices yet"
    virtual QString sendNoDevices() const = 0;
    // en: "No files ready to send."
    virtual QString sendNoFiles() const = 0;
    // en: "Open Quaylet on the other device with receiving on, then find it nearby, scan its code, or look ...
    virtual QString sendPopupHint() const = 0;
    // en: "Send to a device"
    virtual QString sendToDevice() const = 0;
    // en: plural: "1 shared file ready to send." / "{count} shared files ready to send."
    virtual QString sharedReady(quint64 count) const = 0;
    // en: "Show receive code"
    virtual QString showReceiveCode() const = 0;
    // en: "Add Sync"
    virtual QString syncAdd() const = 0;
    // en: "Delete Sync"
    virtual QString syncDelete() const = 0;
    // en: "Found {device} on the network. Sync destination updated."
    virtual QString syncDeviceUpdated(const QString &device) const = 0;
    // en: "Sync couldn't reach {device} after 5 tries. Scanning the network."
    virtual QString syncRetryScan(const QString &device) const = 0;
    // en: "{size} transferred"
    virtual QString syncTransferred(const QString &size) const = 0;
    // en: "Whole Photos/Gallery"
    virtual QString syncWholeMedia() const = 0;
    // en: "Testing the connection…"
    virtual QString testingConnection() const = 0;
    // en: "This is this device’s QR code."
    virtual QString thisDeviceQr() const = 0;
    // en: "Detail view"
    virtual QString tooltipDetailView() const = 0;
    // en: "Open folder"
    virtual QString tooltipOpenFolder() const = 0;
    // en: the toolkit label "Refresh"
    virtual QString tooltipRefresh() const = 0;
    // en: "Thumbnail view"
    virtual QString tooltipThumbnailView() const = 0;
    // en: "Transfer complete — {item} is on {device}."
    virtual QString transferComplete(const QString &item, const QString &device) const = 0;
    // en: "Your completed transfers will appear here."
    virtual QString transfersEmpty() const = 0;

protected:
    // Chooses the form of a plural message by this catalogue's plural rules and
    // fills in its placeholders.
    QString plural(quint64 count, const PluralForms &forms,
                   std::initializer_list<MessageArgument> arguments) const;

private:
    QString localeName_;
};

// The supported locales in order of preference: en first (the fallback), then
// ar, de, es, fr, hi, id, it, ja, ko, pt, ru, tr, vi, zh. Bare language codes.
const QStringList &appSupportedLocales();

// The language code of a locale name in any usual form ("pt_BR", "pt-BR",
// "zh_Hant_TW", "de_AT.UTF-8"), deprecated codes replaced ("in" -> "id",
// "iw" -> "he", "ji" -> "yi", "mo" -> "ro"); "C" and unreadable names give "C".
QString normalizedLanguageCode(const QString &locale);

// The supported locale for the user's ordered preferred locales: the first
// whose language is supported, else English.
QString resolveAppLocale(const QStringList &preferredLocales);

// The user's preferred locales as the system reports them, best first.
QStringList systemPreferredLocales();

// Raised by lookupAppLocalizations for a language the catalogue does not speak.
class UnsupportedLocaleError : public platform::QuayletError {
public:
    explicit UnsupportedLocaleError(const QString &locale);
    const QString &locale() const { return locale_; }

private:
    QString locale_;
};

// Creates the catalogue for a locale, whatever its region or script
// (pt_PT and pt_BR both give Portuguese). Throws UnsupportedLocaleError for a
// language outside appSupportedLocales().
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale);

} // namespace quaylet
