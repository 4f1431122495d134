/*
 * Supplies the English texts for the messages the class declares through the shared message macro.
 * Each method takes one of three shapes: it returns a fixed literal, fills named placeholders
 * through formatMessage, or hands plural a singular and a plural wording along with the count.
 * Five everyday words (cancel, close, delete, select all and refresh) are not written here but
 * read from the English ToolkitLabels through labels(), so they change whenever those labels
 * change. The class makes itself available by registering a factory under the key "en" while this
 * translation unit's namespace-scope objects are initialised, so callers only need the key.
 */
#include "app/l10n/app_localizations_en.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Nothing reads this flag. It exists so that registerAppLocalizations runs as part of initialising
// a namespace-scope object, and [[maybe_unused]] keeps the compiler quiet about the unread value.
// The factory is createAppLocalizations instantiated for AppLocalizationsEn, so the registry can
// build an instance without naming this class. The key here and the one given to toolkitLabels
// below are separate literals, so changing the language key means changing both.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"en", &createAppLocalizations<AppLocalizationsEn>);

// Returns the English toolkit words, looked up only once: toolkitLabels is called on the first
// use, and every later call returns the same binding. Only a reference is kept, so the object
// toolkitLabels returns must outlive every caller of these messages.
const ToolkitLabels &labels() {
    // A function-local static is initialised on first entry, and the language guarantees that
    // concurrent first calls initialise it exactly once.
    static const ToolkitLabels &english = toolkitLabels(u"en");
    return english;
}

} // namespace

// Moves the locale name into the base class. The header defaults it to "en", and nothing here
// checks that a name supplied by the caller matches the registration key.
AppLocalizationsEn::AppLocalizationsEn(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Every definition below must match a declaration the message macro adds to the class, in name,
// parameters and constness, or the file does not compile. A new message therefore needs a body
// here and in every other language catalogue.
QString AppLocalizationsEn::actionAccept() const { return u"Accept"_s; }
// Read from the English toolkit labels instead of a literal, so changing this word means editing
// the labels, and the edit reaches every user of them.
QString AppLocalizationsEn::actionCancel() const { return labels().cancel; }
// Each _s literal builds its QString from the UTF-16 text at compile time through
// Qt::StringLiterals, so no text conversion happens when the method runs.
QString AppLocalizationsEn::actionChange() const { return u"Change"_s; }
QString AppLocalizationsEn::actionClear() const { return u"Clear"_s; }
// Filled from the close field. The Spanish catalogue fills the same message from dismiss instead,
// so the two languages draw on different toolkit fields.
QString AppLocalizationsEn::actionClose() const { return labels().close; }
QString AppLocalizationsEn::actionConnect() const { return u"Connect"_s; }
// deleteLabel supplies the word, so this action and the toolkit's own delete text stay identical.
QString AppLocalizationsEn::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsEn::actionDeny() const { return u"Deny"_s; }
QString AppLocalizationsEn::actionDeselectAll() const { return u"Deselect all"_s; }
QString AppLocalizationsEn::actionFiles() const { return u"Files"_s; }
QString AppLocalizationsEn::actionFilesInstead() const { return u"Files instead"_s; }
QString AppLocalizationsEn::actionFolder() const { return u"Folder"_s; }
QString AppLocalizationsEn::actionMoveSelected() const { return u"Move selected"_s; }
// A separate message from actionAccept, so each language can word the two alike or differently;
// Spanish uses the same word for both.
QString AppLocalizationsEn::actionOk() const { return u"OK"_s; }
QString AppLocalizationsEn::actionOpenSettings() const { return u"Open Settings"_s; }
QString AppLocalizationsEn::actionReset() const { return u"Reset"_s; }
QString AppLocalizationsEn::actionResume() const { return u"Resume"_s; }
QString AppLocalizationsEn::actionSave() const { return u"Save"_s; }
QString AppLocalizationsEn::actionScanNetwork() const { return u"Scan this network"_s; }
// One of the five toolkit-backed texts, alongside cancel, close and delete above and refresh in
// tooltipRefresh.
QString AppLocalizationsEn::actionSelectAll() const { return labels().selectAll; }
// The text takes no count, so it cannot go through plural; “File(s)” covers one or many files in a
// single string.
QString AppLocalizationsEn::actionSelectFiles() const { return u"Select File(s)"_s; }
QString AppLocalizationsEn::actionSelectFolder() const { return u"Select Folder"_s; }
QString AppLocalizationsEn::actionSend() const { return u"Send"_s; }
QString AppLocalizationsEn::actionTest() const { return u"Test"_s; }
QString AppLocalizationsEn::actionTryAgain() const { return u"Try again"_s; }
// Returned whenever asked, with no platform check here; the caller decides when the
// Android-specific text is shown.
QString AppLocalizationsEn::androidBackgroundStopped() const {
    return u"Android stopped keeping Quaylet open in the background, so this device cannot be sent to until you open the app again."_s;
}
// Ends with a colon, so it reads as a lead-in to content the caller places after it.
QString AppLocalizationsEn::anyDeviceDownload() const {
    return u"No Quaylet on the other device yet? Download it there:"_s;
}
QString AppLocalizationsEn::anyDeviceLinux() const { return u"Any major Linux distribution works too."_s; }
// The em dash is a literal character inside the UTF-16 string, not an escape, so the source must
// keep an encoding the compiler reads as UTF-8 for it to come through.
QString AppLocalizationsEn::anyDeviceWorks() const {
    return u"Works with any device, on any OS version — iPhone, Android, Mac, Windows and Linux, old or new."_s;
}
// A fixed literal; the receiving-enabled condition it tells the user about is not checked by this
// method.
QString AppLocalizationsEn::bleHint() const {
    return u"Open Quaylet on the receiving device with receiving enabled. Bluetooth discovery starts automatically."_s;
}
QString AppLocalizationsEn::bleScanning() const { return u"Scanning nearby receivers"_s; }
QString AppLocalizationsEn::bleTitle() const { return u"Find Quaylet devices"_s; }
QString AppLocalizationsEn::bleUnavailable() const {
    return u"Bluetooth is unavailable. Turn it on and allow Bluetooth access for Quaylet."_s;
}
// Contains no device name and no elapsed time, so it reads the same however long the scan has run;
// the caller decides when to show it.
QString AppLocalizationsEn::bleWaiting() const {
    return u"Nothing yet. Keep Quaylet open on the receiving device and check that receiving is switched on there. The receive QR code always works as well."_s;
}
QString AppLocalizationsEn::chooseFileFirst() const { return u"Choose at least one file first."_s; }
// formatMessage replaces {device} with the name passed in. For a device called "Desk", the first
// line becomes "Desk wants to connect to this device." The \n\n puts a blank line between that
// line and the advice that follows.
QString AppLocalizationsEn::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} wants to connect to this device.\n\nIf you accept, it can send files here and you can send to it. Only accept a device you recognise.", {{u"device", device}});
}
QString AppLocalizationsEn::connectRequestTitle() const { return u"Connection request"_s; }
QString AppLocalizationsEn::dateToday() const { return u"Today"_s; }
QString AppLocalizationsEn::dateYesterday() const { return u"Yesterday"_s; }
// The caller's error text goes after the colon as given and is not translated here: an error of
// "disk full" gives "Could not delete files: disk full".
QString AppLocalizationsEn::deleteFailed(const QString &error) const {
    return formatMessage(u"Could not delete files: {error}", {{u"error", error}});
}
// Takes no name and no count, unlike deleteReceivedOne, so it is a fixed literal.
QString AppLocalizationsEn::deleteReceivedMany() const {
    return u"These files will be permanently removed from Quaylet receipts."_s;
}
QString AppLocalizationsEn::deleteReceivedOne(const QString &name) const {
    // The curly quotes around {name} are part of the literal, so the name appears quoted without
    // the caller adding any marks.
    return formatMessage(u"“{name}” will be permanently removed from Quaylet receipts.", {{u"name", name}});
}
// plural receives both wordings plus the count. The singular form leaves out {count} and says
// "file", while the plural form puts the number in, so filled with 3 it reads "Delete 3 received
// files?".
QString AppLocalizationsEn::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Delete received file?", .other = u"Delete {count} received files?"}, {{u"count", count}});
}
// Nearby and Network here repeat deviceNearbyText and deviceNetworkText word for word, so renaming
// those buttons means editing this sentence too.
QString AppLocalizationsEn::deviceActionHelp() const {
    return u"Use Scan, Nearby, Network, or QR to connect another device."_s;
}
// Nearly the same sentence as pairNotReady, but a separate message, so either can be reworded
// without the other.
QString AppLocalizationsEn::deviceGettingReady() const {
    return u"This device is still getting ready. Try again in a moment."_s;
}
QString AppLocalizationsEn::deviceNameHelper() const { return u"Shown in QR and Bluetooth discovery."_s; }
// An example name shown as input hint text only; nothing here checks what the user types against
// it.
QString AppLocalizationsEn::deviceNameHint() const { return u"e.g. BigPhone"_s; }
QString AppLocalizationsEn::deviceNameTitle() const { return u"Device name"_s; }
QString AppLocalizationsEn::deviceNameUpdated() const {
    return u"Device name updated. Show a new QR code to share it."_s;
}
// The Text and Tooltip messages come in pairs: a short button word followed by a sentence that
// explains it. Changing one of a pair usually means changing the other.
QString AppLocalizationsEn::deviceNearbyText() const { return u"Nearby"_s; }
QString AppLocalizationsEn::deviceNearbyTooltip() const { return u"Find Quaylet devices nearby over Bluetooth"_s; }
QString AppLocalizationsEn::deviceNetworkText() const { return u"Network"_s; }
QString AppLocalizationsEn::deviceNetworkTooltip() const { return u"Scan this network for Quaylet receivers"_s; }
QString AppLocalizationsEn::devicesTitle() const { return u"Devices"_s; }
// The singular form writes the digit 1 and a singular verb, and only the plural form takes the
// number from {count}; 5 gives "5 expired devices were removed.".
QString AppLocalizationsEn::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"1 expired device was removed.", .other = u"{count} expired devices were removed."}, {{u"count", count}});
}
// Same pattern as expiredRemoved; 2 gives "2 files deleted.".
QString AppLocalizationsEn::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"1 file deleted.", .other = u"{count} files deleted."}, {{u"count", count}});
}
QString AppLocalizationsEn::filterAll() const { return u"All"_s; }
QString AppLocalizationsEn::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsEn::filterDocs() const { return u"Docs"_s; }
QString AppLocalizationsEn::filterQuayletAlbum() const { return u"Quaylet album"_s; }
QString AppLocalizationsEn::filterVideos() const { return u"Videos"_s; }
QString AppLocalizationsEn::folderEmpty() const { return u"That folder has no files to send."_s; }
QString AppLocalizationsEn::folderFailed(const QString &error) const {
    return formatMessage(u"Could not read that folder: {error}", {{u"error", error}});
}
QString AppLocalizationsEn::folderPickTitle() const { return u"Choose a folder to send"_s; }
QString AppLocalizationsEn::folderPickerFailed() const { return u"Could not open the folder picker."_s; }
// Two placeholders: {folder} appears in both forms and {count} only in the plural one. With count
// 4 and folder "Trip" the plural form reads "Folder “Trip” ready — 4 files.".
QString AppLocalizationsEn::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Folder “{folder}” ready — 1 file.", .other = u"Folder “{folder}” ready — {count} files."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsEn::identityExpired() const { return u"This device identity expired. Scan its new QR code."_s; }
QString AppLocalizationsEn::libraryMore() const { return u"Pick another category to see the rest of your library."_s; }
QString AppLocalizationsEn::mediaLabelPhoto() const { return u"Photo"_s; }
QString AppLocalizationsEn::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsEn::menuEditDeviceName() const { return u"Edit device name"_s; }
QString AppLocalizationsEn::menuGridView() const { return u"Grid view"_s; }
QString AppLocalizationsEn::menuListView() const { return u"List view"_s; }
// Like deleteFailed, the error text is appended after the colon untranslated.
QString AppLocalizationsEn::moveFailed(const QString &error) const {
    return formatMessage(u"Could not move files: {error}", {{u"error", error}});
}
// A title with no count in it, so it needs no plural.
QString AppLocalizationsEn::moveFailedTitle() const { return u"Some files could not be moved"_s; }
// moveSummaryMoved, moveSummaryKept and this message each take their own count, so a summary can
// report each group on its own. With 2, this plural form reads "2 were already in the album, so
// nothing was saved twice.".
QString AppLocalizationsEn::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"1 was already in the album, so nothing was saved twice.", .other = u"{count} were already in the album, so nothing was saved twice."}, {{u"count", count}});
}
// With 3 the plural form reads "3 non-media files kept in Received."; "Received" matches the text
// of navReceived.
QString AppLocalizationsEn::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"1 non-media file kept in Received.", .other = u"{count} non-media files kept in Received."}, {{u"count", count}});
}
// The simplest count message: 1 gives "1 file moved.", 6 gives "6 files moved.".
QString AppLocalizationsEn::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"1 file moved.", .other = u"{count} files moved."}, {{u"count", count}});
}
QString AppLocalizationsEn::moveToFolder() const { return u"Move to folder"_s; }
// Same words as navSend, but a separate message, so changing one leaves the other untouched.
QString AppLocalizationsEn::myFilesTitle() const { return u"My Files"_s; }
QString AppLocalizationsEn::navReceived() const { return u"Received"_s; }
QString AppLocalizationsEn::navSend() const { return u"My Files"_s; }
QString AppLocalizationsEn::navTransfers() const { return u"Transfers"_s; }
// For "Desk" the result is "Asked Desk to connect — accept it there.".
QString AppLocalizationsEn::networkAsked(const QString &device) const {
    return formatMessage(u"Asked {device} to connect — accept it there.", {{u"device", device}});
}
QString AppLocalizationsEn::networkDevicesTitle() const { return u"Devices on this network"_s; }
QString AppLocalizationsEn::networkFailed() const { return u"Could not scan this network."_s; }
QString AppLocalizationsEn::networkLooking() const { return u"Looking for Quaylet devices on this network…"_s; }
// The device name starts the sentence, so the name is shown exactly as passed, without
// capitalisation.
QString AppLocalizationsEn::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} did not answer.", {{u"device", device}});
}
QString AppLocalizationsEn::networkNone() const { return u"No Quaylet device answered on this network."_s; }
QString AppLocalizationsEn::networkShort() const { return u"This network"_s; }
QString AppLocalizationsEn::noDevicesYet() const {
    return u"No devices connected yet. Scan a QR code or find a device nearby."_s;
}
QString AppLocalizationsEn::openFolderFailed(const QString &error) const {
    return formatMessage(u"Could not open the folder: {error}", {{u"error", error}});
}
QString AppLocalizationsEn::pairBody() const {
    return u"Pick two devices that cannot find each other. They are handed each other’s details through this device, so neither of them needs a camera or Bluetooth of its own."_s;
}
// The names fill the placeholders in the order passed, so pairDone("A", "B") reads "A and B can
// now see each other.".
QString AppLocalizationsEn::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} and {second} can now see each other.", {{u"first", first}, {u"second", second}});
}
// Takes the same two names as pairDone. The text covers a failure to reach either device without
// saying which one.
QString AppLocalizationsEn::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Could not reach {first} or {second}. Open Quaylet on both and keep them on this network.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsEn::pairNotReady() const {
    return u"This device is still starting up. Try again in a moment."_s;
}
QString AppLocalizationsEn::pairTitle() const { return u"Connect two devices"_s; }
// Takes a device name, while peerPinnedReady below is a name-free status line.
QString AppLocalizationsEn::peerPinned(const QString &device) const {
    return formatMessage(u"{device} is ready for a pinned connection.", {{u"device", device}});
}
// Out of alphabetical order among the peer messages. Definition order has no effect; only the
// match with the declarations matters.
QString AppLocalizationsEn::peerCertificateChanged() const { return u"Certificate changed — reconnect to send"_s; }
QString AppLocalizationsEn::peerPinnedReady() const { return u"Pinned and ready to send"_s; }
QString AppLocalizationsEn::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} was removed.", {{u"device", device}});
}
// For "Desk" the result is "Desk answered — pin verified.".
QString AppLocalizationsEn::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} answered — pin verified.", {{u"device", device}});
}
QString AppLocalizationsEn::permissionPhotos() const { return u"Photos"_s; }
QString AppLocalizationsEn::photoAllow() const { return u"Allow photo access"_s; }
QString AppLocalizationsEn::photoAskMessage() const {
    return u"Allow Quaylet to read your photo library and your photos and videos show up here, ready to send. Nothing leaves the device until you send it."_s;
}
QString AppLocalizationsEn::photoAskTitle() const { return u"Send photos from this phone"_s; }
QString AppLocalizationsEn::photoChooseMore() const { return u"Choose more"_s; }
QString AppLocalizationsEn::photoLimited() const { return u"Only the photos you shared are visible."_s; }
QString AppLocalizationsEn::photoNoneAlbumMessage() const {
    return u"Photos and videos Quaylet receives are filed into this album in Photos or the Gallery."_s;
}
QString AppLocalizationsEn::photoNoneAlbumTitle() const { return u"Nothing in the Quaylet album yet"_s; }
QString AppLocalizationsEn::photoNoneFilterMessage() const {
    return u"Try another filter, or browse files to send something else."_s;
}
QString AppLocalizationsEn::photoNoneMessage() const {
    return u"Nothing in this photo library yet. You can still browse files to send."_s;
}
QString AppLocalizationsEn::photoNonePhotos() const { return u"No photos found"_s; }
QString AppLocalizationsEn::photoNoneTitle() const { return u"No photos or videos found"_s; }
QString AppLocalizationsEn::photoNoneVideos() const { return u"No videos found"_s; }
QString AppLocalizationsEn::photoOffMessage() const {
    return u"Quaylet cannot see your photo library. Turn on Photos access in Settings, or pick files another way."_s;
}
QString AppLocalizationsEn::photoOffTitle() const { return u"Photo access is off"_s; }
// Computer wording, while photoUnavailableMessage below is the general platform wording. Both
// report the same condition, and the caller picks which one to show.
QString AppLocalizationsEn::photoUnavailableDesk() const {
    return u"This computer has no photo library to read. Select the files to send instead."_s;
}
QString AppLocalizationsEn::photoUnavailableMessage() const {
    return u"This platform has no photo library to read. Use Files to pick what to send."_s;
}
QString AppLocalizationsEn::photoUnavailableTitle() const { return u"Photo library is not available here"_s; }
QString AppLocalizationsEn::pickFailed(const QString &error) const {
    return formatMessage(u"Could not open the file picker: {error}", {{u"error", error}});
}
QString AppLocalizationsEn::privacyTitle() const { return u"Privacy and disclaimer"_s; }
// The percent value arrives as an unsigned integer and goes in front of the % sign: 42 gives
// "42%". Nothing here rounds or clamps it, so any 0–100 limit is the caller's job.
QString AppLocalizationsEn::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsEn::readyToConnect() const { return u"Ready to connect"_s; }
// Says much the same as receivingOffQr, but as a separate message.
QString AppLocalizationsEn::receiveCodeOff() const { return u"Turn receiving on before showing this code."_s; }
QString AppLocalizationsEn::receiveCodeScan() const { return u"Let the other device scan this code."_s; }
QString AppLocalizationsEn::receiveFailed(const QString &error) const {
    return formatMessage(u"Could not start receiving: {error}", {{u"error", error}});
}
QString AppLocalizationsEn::receiveHint() const {
    return u"Scan this code from inside Quaylet on the other device. A camera app can only show it as text."_s;
}
QString AppLocalizationsEn::receiveTitle() const { return u"Receive files"_s; }
QString AppLocalizationsEn::receivedEmpty() const { return u"Nothing here yet"_s; }
QString AppLocalizationsEn::receivedEmptyHint() const { return u"Files you receive land here, ready to forward on."_s; }
// Uses formatMessage, not plural, so one wording serves every count: 1 gives "1 selected" and 7
// gives "7 selected".
QString AppLocalizationsEn::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} selected", {{u"count", count}});
}
QString AppLocalizationsEn::receivedTitle() const { return u"Received files"_s; }
QString AppLocalizationsEn::receivingOff() const { return u"Receiving is off"_s; }
// receivingOffNote and receivingOnNote form a pair of status notes, matching the shorter
// receivingOff and receivingOn labels.
QString AppLocalizationsEn::receivingOffNote() const {
    return u"Receiving is off. This device is no longer accepting files."_s;
}
QString AppLocalizationsEn::receivingOffQr() const {
    return u"Receiving is off. Turn it on before showing your QR code."_s;
}
QString AppLocalizationsEn::receivingOn() const { return u"Receiving is on"_s; }
QString AppLocalizationsEn::receivingOnNote() const {
    return u"Receiving is on. This device can accept files again."_s;
}
QString AppLocalizationsEn::receivingUnavailable() const {
    return u"Receiving is unavailable right now. Close other copies of Quaylet on this network and reopen."_s;
}
QString AppLocalizationsEn::removeFromList() const { return u"Remove from list"_s; }
QString AppLocalizationsEn::resetAction() const { return u"Reset connection"_s; }
// Two paragraphs separated by \n\n. The text describes what a reset does but performs nothing
// itself.
QString AppLocalizationsEn::resetBody() const {
    return u"This device is given a brand new certificate. Other devices can no longer tell that it is the same device, so they have to pair with it again — by scanning the receive code, or with Connect two devices.\n\nThe device list on this device is cleared as well, so what is left is everything you pair from here on."_s;
}
QString AppLocalizationsEn::resetDone() const {
    return u"Connection reset. Pair other devices again to send or receive."_s;
}
QString AppLocalizationsEn::resetFailed() const { return u"Could not reset the connection. Try again."_s; }
QString AppLocalizationsEn::resetTitle() const { return u"Reset connection?"_s; }
QString AppLocalizationsEn::resumeChooseFiles() const { return u"Choose those files again, then send to resume."_s; }
QString AppLocalizationsEn::resumePair() const { return u"Pair with that device again, then send."_s; }
QString AppLocalizationsEn::scanHint() const { return u"Center a Quaylet QR code in the frame"_s; }
QString AppLocalizationsEn::scanTitle() const { return u"Scan Quaylet code"_s; }
QString AppLocalizationsEn::selectADevice() const { return u"Select a device"_s; }
QString AppLocalizationsEn::sendDeviceLabel() const { return u"Device"_s; }
// size is a string the caller has already formatted, and it is inserted as given; with count 2 and
// size "3.1 MB" the plural form reads "Send 2 files (3.1 MB)".
QString AppLocalizationsEn::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Send 1 file ({size})", .other = u"Send {count} files ({size})"}, {{u"count", count}, {u"size", size}});
}
// The same sentence as sendFilesAction without the size, for when the caller has no total to show.
QString AppLocalizationsEn::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Send 1 file", .other = u"Send {count} files"}, {{u"count", count}});
}
QString AppLocalizationsEn::sendFindNearby() const { return u"Find nearby Quaylet device"_s; }
QString AppLocalizationsEn::sendNoDevices() const { return u"No Quaylet devices yet"_s; }
QString AppLocalizationsEn::sendNoFiles() const { return u"No files ready to send."_s; }
QString AppLocalizationsEn::sendPopupHint() const {
    return u"Open Quaylet on the other device with receiving on, then find it nearby, scan its code, or look for it on this network."_s;
}
QString AppLocalizationsEn::sendToDevice() const { return u"Send to a device"_s; }
// 1 gives "1 shared file ready to send." and 4 gives "4 shared files ready to send.".
QString AppLocalizationsEn::sharedReady(quint64 count) const {
    return plural(count, {.one = u"1 shared file ready to send.", .other = u"{count} shared files ready to send."}, {{u"count", count}});
}
QString AppLocalizationsEn::showReceiveCode() const { return u"Show receive code"_s; }
QString AppLocalizationsEn::syncAdd() const { return u"Add Sync"_s; }
QString AppLocalizationsEn::syncDelete() const { return u"Delete Sync"_s; }
// For "Desk" the result is "Found Desk on the network. Sync destination updated.".
QString AppLocalizationsEn::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"Found {device} on the network. Sync destination updated.", {{u"device", device}});
}
// The 5 is literal text and is not read from any value here, so a different number of attempts has
// to be written into this string and into every translation of it.
QString AppLocalizationsEn::syncRetryScan(const QString &device) const {
    return formatMessage(u"Sync couldn't reach {device} after 5 tries. Scanning the network.", {{u"device", device}});
}
// The size is formatted by the caller: "12 MB" gives "12 MB transferred".
QString AppLocalizationsEn::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} transferred", {{u"size", size}});
}
QString AppLocalizationsEn::syncWholeMedia() const { return u"Whole Photos/Gallery"_s; }
QString AppLocalizationsEn::testingConnection() const { return u"Testing the connection…"_s; }
QString AppLocalizationsEn::thisDeviceQr() const { return u"This is this device’s QR code."_s; }
QString AppLocalizationsEn::tooltipDetailView() const { return u"Detail view"_s; }
QString AppLocalizationsEn::tooltipOpenFolder() const { return u"Open folder"_s; }
// The fifth toolkit-backed text, read through labels() like cancel, close, delete and select all.
QString AppLocalizationsEn::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsEn::tooltipThumbnailView() const { return u"Thumbnail view"_s; }
// Item comes before device both in the map and in the sentence; with "notes.pdf" and "Laptop" the
// result is "Transfer complete — notes.pdf is on Laptop.".
QString AppLocalizationsEn::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Transfer complete — {item} is on {device}.", {{u"item", item}, {u"device", device}});
}
// The last message in the catalogue, a fixed literal with no placeholders.
QString AppLocalizationsEn::transfersEmpty() const { return u"Your completed transfers will appear here."_s; }

} // namespace quaylet
