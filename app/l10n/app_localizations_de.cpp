/*
 * Supplies the app's German text by overriding AppLocalizations, and registers a factory for this
 * class under the key de while the file's statics are initialized. Most methods return a fixed
 * string literal. A few forward to cached toolkit labels so that shared buttons match the
 * toolkit's own wording. Methods that take arguments do one of two things: they hand formatMessage
 * a template with brace placeholders plus name/value pairs, or they hand plural a singular and a
 * plural template plus the count. No method keeps state of its own, so all are const and can be
 * called in any order once the object exists.
 */
#include "app/l10n/app_localizations_de.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Putting the registration call in the initializer of a namespace-scope constant makes it run
// during this file's dynamic initialization, with no explicit call needed anywhere else. The flag
// itself is never read, hence the attribute. The key passed here is the same de that labels()
// passes to toolkitLabels.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"de", &createAppLocalizations<AppLocalizationsDe>);

// Looks up the German toolkit labels once. The function-local static is initialized on the first
// call, which C++ makes thread-safe, and later calls return the same reference. Only a reference
// is held, so the labels object stays owned by toolkitLabels and is not copied here. Deferring the
// lookup to first use also avoids depending on the order in which other files' statics are
// initialized.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"de");
    return own;
}

} // namespace

// Moves the locale name into the base class, so the argument's buffer is handed over rather than
// copied.
AppLocalizationsDe::AppLocalizationsDe(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Fixed labels use the _s operator from Qt::StringLiterals, which builds the QString from the
// UTF-16 literal's static data, so the umlauts in these strings need no runtime conversion from
// another encoding.
QString AppLocalizationsDe::actionAccept() const { return u"Annehmen"_s; }
// Cancel, close, delete, select all and refresh take their text from the toolkit labels instead of
// a literal here, so these buttons read the same as the toolkit's own dialogs. Note that
// actionClose maps to the dismiss label, not to a separate close string.
QString AppLocalizationsDe::actionCancel() const { return labels().cancel; }
QString AppLocalizationsDe::actionChange() const { return u"Ändern"_s; }
QString AppLocalizationsDe::actionClear() const { return u"Leeren"_s; }
QString AppLocalizationsDe::actionClose() const { return labels().dismiss; }
QString AppLocalizationsDe::actionConnect() const { return u"Verbinden"_s; }
QString AppLocalizationsDe::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsDe::actionDeny() const { return u"Ablehnen"_s; }
QString AppLocalizationsDe::actionDeselectAll() const { return u"Auswahl aufheben"_s; }
QString AppLocalizationsDe::actionFiles() const { return u"Dateien"_s; }
QString AppLocalizationsDe::actionFilesInstead() const { return u"Dateien verwenden"_s; }
QString AppLocalizationsDe::actionFolder() const { return u"Ordner"_s; }
QString AppLocalizationsDe::actionMoveSelected() const { return u"Auswahl verschieben"_s; }
QString AppLocalizationsDe::actionOk() const { return u"OK"_s; }
QString AppLocalizationsDe::actionOpenSettings() const { return u"Einstellungen öffnen"_s; }
QString AppLocalizationsDe::actionReset() const { return u"Zurücksetzen"_s; }
QString AppLocalizationsDe::actionResume() const { return u"Fortsetzen"_s; }
QString AppLocalizationsDe::actionSave() const { return u"Speichern"_s; }
QString AppLocalizationsDe::actionScanNetwork() const { return u"Dieses Netzwerk durchsuchen"_s; }
QString AppLocalizationsDe::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsDe::actionSelectFiles() const { return u"Datei(en) auswählen"_s; }
QString AppLocalizationsDe::actionSelectFolder() const { return u"Ordner auswählen"_s; }
QString AppLocalizationsDe::actionSend() const { return u"Senden"_s; }
QString AppLocalizationsDe::actionTest() const { return u"Testen"_s; }
QString AppLocalizationsDe::actionTryAgain() const { return u"Erneut versuchen"_s; }
QString AppLocalizationsDe::androidBackgroundStopped() const {
    return u"Android hält Quaylet nicht mehr im Hintergrund offen. An dieses Gerät kann erst wieder gesendet werden, wenn Sie die App erneut öffnen."_s;
}
QString AppLocalizationsDe::anyDeviceDownload() const {
    return u"Quaylet ist auf dem anderen Gerät noch nicht installiert? Laden Sie es dort herunter:"_s;
}
QString AppLocalizationsDe::anyDeviceLinux() const {
    return u"Auch jede gängige Linux-Distribution wird unterstützt."_s;
}
QString AppLocalizationsDe::anyDeviceWorks() const {
    return u"Funktioniert mit jedem Gerät und jeder Betriebssystemversion – iPhone, Android, Mac, Windows und Linux, alt oder neu."_s;
}
QString AppLocalizationsDe::bleHint() const {
    return u"Öffnen Sie Quaylet auf dem Empfangsgerät und schalten Sie dort den Empfang ein. Die Bluetooth-Suche startet automatisch."_s;
}
QString AppLocalizationsDe::bleScanning() const { return u"Suche nach Empfängern in der Nähe"_s; }
QString AppLocalizationsDe::bleTitle() const { return u"Quaylet-Geräte finden"_s; }
QString AppLocalizationsDe::bleUnavailable() const {
    return u"Bluetooth ist nicht verfügbar. Schalten Sie es ein und erlauben Sie Quaylet den Zugriff auf Bluetooth."_s;
}
QString AppLocalizationsDe::bleWaiting() const {
    return u"Noch nichts gefunden. Lassen Sie Quaylet auf dem Empfangsgerät geöffnet und prüfen Sie, ob dort der Empfang eingeschaltet ist. Der QR-Code zum Empfangen funktioniert außerdem immer."_s;
}
QString AppLocalizationsDe::chooseFileFirst() const { return u"Wählen Sie zuerst mindestens eine Datei aus."_s; }
// Builds the request by giving formatMessage a template whose {device} placeholder is paired with
// the device name. The embedded \n\n splits the warning into a second paragraph. The template is a
// plain u-prefixed literal, not a _s QString. For device Laptop the first line reads Laptop möchte
// sich mit diesem Gerät verbinden.
QString AppLocalizationsDe::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} möchte sich mit diesem Gerät verbinden.\n\nWenn Sie annehmen, kann es Dateien hierher senden, und Sie können Dateien dorthin senden. Nehmen Sie nur Geräte an, die Sie kennen.", {{u"device", device}});
}
QString AppLocalizationsDe::connectRequestTitle() const { return u"Verbindungsanfrage"_s; }
QString AppLocalizationsDe::dateToday() const { return u"Heute"_s; }
QString AppLocalizationsDe::dateYesterday() const { return u"Gestern"_s; }
// The error text is inserted as-is after the colon. For error Zugriff verweigert the result is
// Dateien konnten nicht gelöscht werden: Zugriff verweigert.
QString AppLocalizationsDe::deleteFailed(const QString &error) const {
    return formatMessage(u"Dateien konnten nicht gelöscht werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::deleteReceivedMany() const {
    return u"Diese Dateien werden endgültig aus der Empfangsliste von Quaylet entfernt."_s;
}
// The German low-high quotation marks around {name} are part of the template, so callers pass the
// bare file name without quotes.
QString AppLocalizationsDe::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"„{name}“ wird endgültig aus der Empfangsliste von Quaylet entfernt.", {{u"name", name}});
}
// plural receives a one form, an other form and the count, which is also supplied as the value for
// the count placeholder. The designated initializers .one and .other need C++20 and must follow
// the member order of the form type. The one form has no {count} placeholder, so no numeral is
// printed when it is used. With count 4 the other form reads 4 empfangene Dateien löschen?
QString AppLocalizationsDe::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Empfangene Datei löschen?", .other = u"{count} empfangene Dateien löschen?"}, {{u"count", count}});
}
QString AppLocalizationsDe::deviceActionHelp() const {
    // Names the connection routes by their German button texts. In der Nähe and Netzwerk match
    // deviceNearbyText and deviceNetworkText, so a rename there should be mirrored here.
    return u"Verbinden Sie ein weiteres Gerät über Scannen, In der Nähe, Netzwerk oder QR."_s;
}
QString AppLocalizationsDe::deviceGettingReady() const {
    return u"Dieses Gerät wird noch vorbereitet. Versuchen Sie es gleich noch einmal."_s;
}
QString AppLocalizationsDe::deviceNameHelper() const {
    return u"Wird im QR-Code und bei der Bluetooth-Suche angezeigt."_s;
}
QString AppLocalizationsDe::deviceNameHint() const { return u"z. B. MeinHandy"_s; }
QString AppLocalizationsDe::deviceNameTitle() const { return u"Gerätename"_s; }
QString AppLocalizationsDe::deviceNameUpdated() const {
    return u"Gerätename aktualisiert. Zeigen Sie einen neuen QR-Code an, um ihn weiterzugeben."_s;
}
QString AppLocalizationsDe::deviceNearbyText() const { return u"In der Nähe"_s; }
QString AppLocalizationsDe::deviceNearbyTooltip() const {
    return u"Quaylet-Geräte in der Nähe über Bluetooth finden"_s;
}
QString AppLocalizationsDe::deviceNetworkText() const { return u"Netzwerk"_s; }
QString AppLocalizationsDe::deviceNetworkTooltip() const {
    return u"Dieses Netzwerk nach Quaylet-Empfängern durchsuchen"_s;
}
QString AppLocalizationsDe::devicesTitle() const { return u"Geräte"_s; }
// Unlike deleteReceivedTitle, the one form spells out the numeral 1 as literal text, so it prints
// 1 even though no placeholder is filled. The count is still passed so the other form can use it.
QString AppLocalizationsDe::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"1 abgelaufenes Gerät wurde entfernt.", .other = u"{count} abgelaufene Geräte wurden entfernt."}, {{u"count", count}});
}
QString AppLocalizationsDe::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"1 Datei gelöscht.", .other = u"{count} Dateien gelöscht."}, {{u"count", count}});
}
QString AppLocalizationsDe::filterAll() const { return u"Alle"_s; }
QString AppLocalizationsDe::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsDe::filterDocs() const { return u"Dokumente"_s; }
QString AppLocalizationsDe::filterQuayletAlbum() const { return u"Quaylet-Album"_s; }
QString AppLocalizationsDe::filterVideos() const { return u"Videos"_s; }
QString AppLocalizationsDe::folderEmpty() const { return u"Dieser Ordner enthält keine Dateien zum Senden."_s; }
// folderFailed, openFolderFailed, pickFailed, moveFailed and receiveFailed all append the caller's
// error text after a colon, in the same way as deleteFailed.
QString AppLocalizationsDe::folderFailed(const QString &error) const {
    return formatMessage(u"Der Ordner konnte nicht gelesen werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::folderPickTitle() const { return u"Ordner zum Senden auswählen"_s; }
QString AppLocalizationsDe::folderPickerFailed() const { return u"Die Ordnerauswahl konnte nicht geöffnet werden."_s; }
// Two placeholders are filled from two named pairs. For count 3 and folder Urlaub, the other form
// reads Ordner „Urlaub“ bereit – 3 Dateien.
QString AppLocalizationsDe::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Ordner „{folder}“ bereit – 1 Datei.", .other = u"Ordner „{folder}“ bereit – {count} Dateien."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsDe::identityExpired() const {
    return u"Die Identität dieses Geräts ist abgelaufen. Scannen Sie seinen neuen QR-Code."_s;
}
QString AppLocalizationsDe::libraryMore() const {
    return u"Wählen Sie eine andere Kategorie, um den Rest Ihrer Mediathek zu sehen."_s;
}
QString AppLocalizationsDe::mediaLabelPhoto() const { return u"Foto"_s; }
QString AppLocalizationsDe::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsDe::menuEditDeviceName() const { return u"Gerätenamen bearbeiten"_s; }
QString AppLocalizationsDe::menuGridView() const { return u"Rasteransicht"_s; }
QString AppLocalizationsDe::menuListView() const { return u"Listenansicht"_s; }
QString AppLocalizationsDe::moveFailed(const QString &error) const {
    return formatMessage(u"Dateien konnten nicht verschoben werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::moveFailedTitle() const { return u"Einige Dateien konnten nicht verschoben werden"_s; }
// This count is of files that were already in the album and were skipped, not of files that were
// moved. moveSummaryMoved and moveSummaryKept report the other two outcomes with their own counts.
QString AppLocalizationsDe::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"1 Datei war bereits im Album, daher wurde nichts doppelt gespeichert.", .other = u"{count} Dateien waren bereits im Album, daher wurde nichts doppelt gespeichert."}, {{u"count", count}});
}
QString AppLocalizationsDe::moveSummaryKept(quint64 count) const {
    // Refers to the Empfangen section by its quoted name, which matches the text of navReceived,
    // so a rename there should be mirrored here.
    return plural(count, {.one = u"1 Nicht-Mediendatei bleibt unter „Empfangen“.", .other = u"{count} Nicht-Mediendateien bleiben unter „Empfangen“."}, {{u"count", count}});
}
QString AppLocalizationsDe::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"1 Datei verschoben.", .other = u"{count} Dateien verschoben."}, {{u"count", count}});
}
QString AppLocalizationsDe::moveToFolder() const { return u"In Ordner verschieben"_s; }
// myFilesTitle and navSend both return Meine Dateien but remain separate methods, so either text
// can change without affecting the other.
QString AppLocalizationsDe::myFilesTitle() const { return u"Meine Dateien"_s; }
QString AppLocalizationsDe::navReceived() const { return u"Empfangen"_s; }
QString AppLocalizationsDe::navSend() const { return u"Meine Dateien"_s; }
QString AppLocalizationsDe::navTransfers() const { return u"Übertragungen"_s; }
QString AppLocalizationsDe::networkAsked(const QString &device) const {
    return formatMessage(u"{device} wurde um eine Verbindung gebeten – bitte dort annehmen.", {{u"device", device}});
}
QString AppLocalizationsDe::networkDevicesTitle() const { return u"Geräte in diesem Netzwerk"_s; }
QString AppLocalizationsDe::networkFailed() const { return u"Dieses Netzwerk konnte nicht durchsucht werden."_s; }
// Ends with a space before the ellipsis character, as is usual in German typography.
// testingConnection follows the same form.
QString AppLocalizationsDe::networkLooking() const { return u"Suche nach Quaylet-Geräten in diesem Netzwerk …"_s; }
QString AppLocalizationsDe::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} hat nicht geantwortet.", {{u"device", device}});
}
QString AppLocalizationsDe::networkNone() const { return u"Kein Quaylet-Gerät in diesem Netzwerk hat geantwortet."_s; }
QString AppLocalizationsDe::networkShort() const { return u"Dieses Netzwerk"_s; }
QString AppLocalizationsDe::noDevicesYet() const {
    return u"Noch keine Geräte verbunden. Scannen Sie einen QR-Code oder suchen Sie ein Gerät in der Nähe."_s;
}
QString AppLocalizationsDe::openFolderFailed(const QString &error) const {
    return formatMessage(u"Der Ordner konnte nicht geöffnet werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::pairBody() const {
    return u"Wählen Sie zwei Geräte, die einander nicht finden können. Sie erhalten die Daten des jeweils anderen über dieses Gerät, sodass keines von beiden eine eigene Kamera oder Bluetooth braucht."_s;
}
// first and second are inserted in the order given, so swapping the arguments swaps the names in
// the sentence. pairFailed uses the same two placeholders.
QString AppLocalizationsDe::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} und {second} können sich jetzt gegenseitig sehen.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsDe::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"{first} oder {second} ist nicht erreichbar. Öffnen Sie Quaylet auf beiden Geräten und lassen Sie beide in diesem Netzwerk.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsDe::pairNotReady() const {
    return u"Dieses Gerät startet noch. Versuchen Sie es gleich noch einmal."_s;
}
QString AppLocalizationsDe::pairTitle() const { return u"Zwei Geräte verbinden"_s; }
QString AppLocalizationsDe::peerPinned(const QString &device) const {
    return formatMessage(u"{device} ist bereit für eine gepinnte Verbindung.", {{u"device", device}});
}
QString AppLocalizationsDe::peerCertificateChanged() const { return u"Zertifikat geändert – zum Senden neu verbinden"_s; }
QString AppLocalizationsDe::peerPinnedReady() const { return u"Gepinnt und bereit zum Senden"_s; }
QString AppLocalizationsDe::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} wurde entfernt.", {{u"device", device}});
}
QString AppLocalizationsDe::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} hat geantwortet – Pin bestätigt.", {{u"device", device}});
}
QString AppLocalizationsDe::permissionPhotos() const { return u"Fotos"_s; }
QString AppLocalizationsDe::photoAllow() const { return u"Zugriff auf Fotos erlauben"_s; }
QString AppLocalizationsDe::photoAskMessage() const {
    return u"Erlauben Sie Quaylet, Ihre Fotomediathek zu lesen, dann erscheinen Ihre Fotos und Videos hier und sind bereit zum Senden. Nichts verlässt das Gerät, bevor Sie es senden."_s;
}
QString AppLocalizationsDe::photoAskTitle() const { return u"Fotos von diesem Telefon senden"_s; }
QString AppLocalizationsDe::photoChooseMore() const { return u"Weitere auswählen"_s; }
QString AppLocalizationsDe::photoLimited() const { return u"Nur die freigegebenen Fotos sind sichtbar."_s; }
QString AppLocalizationsDe::photoNoneAlbumMessage() const {
    return u"Fotos und Videos, die Quaylet empfängt, werden in diesem Album in Fotos bzw. in der Galerie abgelegt."_s;
}
QString AppLocalizationsDe::photoNoneAlbumTitle() const { return u"Noch nichts im Quaylet-Album"_s; }
QString AppLocalizationsDe::photoNoneFilterMessage() const {
    return u"Versuchen Sie einen anderen Filter oder durchsuchen Sie Ihre Dateien, um etwas anderes zu senden."_s;
}
QString AppLocalizationsDe::photoNoneMessage() const {
    return u"Diese Fotomediathek ist noch leer. Sie können trotzdem Dateien zum Senden durchsuchen."_s;
}
QString AppLocalizationsDe::photoNonePhotos() const { return u"Keine Fotos gefunden"_s; }
QString AppLocalizationsDe::photoNoneTitle() const { return u"Keine Fotos oder Videos gefunden"_s; }
QString AppLocalizationsDe::photoNoneVideos() const { return u"Keine Videos gefunden"_s; }
QString AppLocalizationsDe::photoOffMessage() const {
    return u"Quaylet kann nicht auf Ihre Fotomediathek zugreifen. Erlauben Sie den Zugriff auf Fotos in den Einstellungen oder wählen Sie Dateien auf andere Weise aus."_s;
}
QString AppLocalizationsDe::photoOffTitle() const { return u"Zugriff auf Fotos ist deaktiviert"_s; }
QString AppLocalizationsDe::photoUnavailableDesk() const {
    return u"Dieser Computer hat keine Fotomediathek. Wählen Sie stattdessen die zu sendenden Dateien aus."_s;
}
QString AppLocalizationsDe::photoUnavailableMessage() const {
    return u"Diese Plattform hat keine Fotomediathek. Wählen Sie über „Dateien“ aus, was Sie senden möchten."_s;
}
QString AppLocalizationsDe::photoUnavailableTitle() const { return u"Fotomediathek ist hier nicht verfügbar"_s; }
QString AppLocalizationsDe::pickFailed(const QString &error) const {
    return formatMessage(u"Die Dateiauswahl konnte nicht geöffnet werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::privacyTitle() const { return u"Datenschutz und Haftungsausschluss"_s; }
// Places the number directly before the percent sign with no space, so percent 42 yields 42%. The
// quint64 is handed to formatMessage as is, so it is turned into text there.
QString AppLocalizationsDe::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsDe::readyToConnect() const { return u"Bereit zum Verbinden"_s; }
// receiveCodeOff and receivingOffQr carry almost the same instruction under different methods, so
// editing one does not change the other.
QString AppLocalizationsDe::receiveCodeOff() const {
    return u"Schalten Sie den Empfang ein, bevor Sie diesen Code anzeigen."_s;
}
QString AppLocalizationsDe::receiveCodeScan() const { return u"Lassen Sie das andere Gerät diesen Code scannen."_s; }
QString AppLocalizationsDe::receiveFailed(const QString &error) const {
    return formatMessage(u"Der Empfang konnte nicht gestartet werden: {error}", {{u"error", error}});
}
QString AppLocalizationsDe::receiveHint() const {
    return u"Scannen Sie diesen Code in Quaylet auf dem anderen Gerät. Eine Kamera-App zeigt ihn nur als Text an."_s;
}
QString AppLocalizationsDe::receiveTitle() const { return u"Dateien empfangen"_s; }
QString AppLocalizationsDe::receivedEmpty() const { return u"Noch nichts hier"_s; }
QString AppLocalizationsDe::receivedEmptyHint() const {
    return u"Empfangene Dateien landen hier und können weitergeleitet werden."_s;
}
// Uses formatMessage rather than plural because ausgewählt has the same form for one and many.
// Count 1 gives 1 ausgewählt.
QString AppLocalizationsDe::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} ausgewählt", {{u"count", count}});
}
QString AppLocalizationsDe::receivedTitle() const { return u"Empfangene Dateien"_s; }
QString AppLocalizationsDe::receivingOff() const { return u"Empfang ist aus"_s; }
QString AppLocalizationsDe::receivingOffNote() const {
    return u"Empfang ist aus. Dieses Gerät nimmt keine Dateien mehr an."_s;
}
QString AppLocalizationsDe::receivingOffQr() const {
    return u"Empfang ist aus. Schalten Sie ihn ein, bevor Sie Ihren QR-Code anzeigen."_s;
}
QString AppLocalizationsDe::receivingOn() const { return u"Empfang ist an"_s; }
QString AppLocalizationsDe::receivingOnNote() const {
    return u"Empfang ist an. Dieses Gerät kann wieder Dateien annehmen."_s;
}
QString AppLocalizationsDe::receivingUnavailable() const {
    return u"Empfang ist gerade nicht möglich. Schließen Sie andere Instanzen von Quaylet in diesem Netzwerk und öffnen Sie die App erneut."_s;
}
QString AppLocalizationsDe::removeFromList() const { return u"Aus der Liste entfernen"_s; }
QString AppLocalizationsDe::resetAction() const { return u"Verbindung zurücksetzen"_s; }
// Two paragraphs separated by \n\n. The first explains that other devices must pair again, and the
// second that the local device list is emptied too. The quoted Zwei Geräte verbinden repeats
// pairTitle, so the two should change together.
QString AppLocalizationsDe::resetBody() const {
    return u"Dieses Gerät erhält ein brandneues Zertifikat. Andere Geräte können dann nicht mehr erkennen, dass es dasselbe Gerät ist, und müssen sich erneut damit koppeln – durch Scannen des Empfangscodes oder über „Zwei Geräte verbinden“.\n\nAuch die Geräteliste auf diesem Gerät wird geleert; übrig bleibt also nur, was Sie ab jetzt koppeln."_s;
}
QString AppLocalizationsDe::resetDone() const {
    return u"Verbindung zurückgesetzt. Koppeln Sie andere Geräte erneut, um zu senden oder zu empfangen."_s;
}
QString AppLocalizationsDe::resetFailed() const {
    return u"Die Verbindung konnte nicht zurückgesetzt werden. Versuchen Sie es erneut."_s;
}
QString AppLocalizationsDe::resetTitle() const { return u"Verbindung zurücksetzen?"_s; }
QString AppLocalizationsDe::resumeChooseFiles() const {
    return u"Wählen Sie diese Dateien erneut aus und senden Sie, um fortzufahren."_s;
}
QString AppLocalizationsDe::resumePair() const { return u"Koppeln Sie dieses Gerät erneut und senden Sie dann."_s; }
QString AppLocalizationsDe::scanHint() const { return u"Quaylet-QR-Code mittig im Rahmen ausrichten"_s; }
QString AppLocalizationsDe::scanTitle() const { return u"Quaylet-Code scannen"_s; }
QString AppLocalizationsDe::selectADevice() const { return u"Gerät auswählen"_s; }
QString AppLocalizationsDe::sendDeviceLabel() const { return u"Gerät"_s; }
// The one form also carries the {size} placeholder, so size is used whichever form is picked. For
// count 2 and size 5 MB, the other form reads 2 Dateien senden (5 MB). sendFilesActionNoSize is
// the same text without the size in brackets.
QString AppLocalizationsDe::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"1 Datei senden ({size})", .other = u"{count} Dateien senden ({size})"}, {{u"count", count}, {u"size", size}});
}
QString AppLocalizationsDe::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"1 Datei senden", .other = u"{count} Dateien senden"}, {{u"count", count}});
}
QString AppLocalizationsDe::sendFindNearby() const { return u"Quaylet-Gerät in der Nähe finden"_s; }
QString AppLocalizationsDe::sendNoDevices() const { return u"Noch keine Quaylet-Geräte"_s; }
QString AppLocalizationsDe::sendNoFiles() const { return u"Keine Dateien zum Senden bereit."_s; }
QString AppLocalizationsDe::sendPopupHint() const {
    return u"Öffnen Sie Quaylet auf dem anderen Gerät und schalten Sie den Empfang ein. Suchen Sie es dann in der Nähe, scannen Sie seinen Code oder suchen Sie es in diesem Netzwerk."_s;
}
QString AppLocalizationsDe::sendToDevice() const { return u"An ein Gerät senden"_s; }
// Has the same shape as filesDeleted: the one form prints a literal 1, and only the other form
// uses {count}.
QString AppLocalizationsDe::sharedReady(quint64 count) const {
    return plural(count, {.one = u"1 geteilte Datei bereit zum Senden.", .other = u"{count} geteilte Dateien bereit zum Senden."}, {{u"count", count}});
}
QString AppLocalizationsDe::showReceiveCode() const { return u"Empfangscode anzeigen"_s; }
QString AppLocalizationsDe::syncAdd() const { return u"Synchronisierung hinzufügen"_s; }
QString AppLocalizationsDe::syncDelete() const { return u"Synchronisierung löschen"_s; }
QString AppLocalizationsDe::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} im Netzwerk gefunden. Synchronisierungsziel aktualisiert.", {{u"device", device}});
}
// The number of attempts is fixed text in the template, not a parameter, so it does not follow any
// value passed in. Only the device name is filled in.
QString AppLocalizationsDe::syncRetryScan(const QString &device) const {
    return formatMessage(u"Die Synchronisierung hat {device} nach 5 Versuchen nicht erreicht. Das Netzwerk wird durchsucht.", {{u"device", device}});
}
// size arrives as preformatted text, so the units and number formatting come from the caller. This
// method only appends übertragen.
QString AppLocalizationsDe::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} übertragen", {{u"size", size}});
}
QString AppLocalizationsDe::syncWholeMedia() const { return u"Gesamte Fotos/Galerie"_s; }
QString AppLocalizationsDe::testingConnection() const { return u"Verbindung wird getestet …"_s; }
QString AppLocalizationsDe::thisDeviceQr() const { return u"Das ist der QR-Code dieses Geräts."_s; }
QString AppLocalizationsDe::tooltipDetailView() const { return u"Detailansicht"_s; }
QString AppLocalizationsDe::tooltipOpenFolder() const { return u"Ordner öffnen"_s; }
// The refresh tooltip comes from the cached toolkit labels, like the shared buttons at the top of
// the file.
QString AppLocalizationsDe::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsDe::tooltipThumbnailView() const { return u"Miniaturansicht"_s; }
// item and device fill separate placeholders. For item Foto.jpg and device Laptop, the text reads
// Übertragung abgeschlossen – Foto.jpg ist auf Laptop.
QString AppLocalizationsDe::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Übertragung abgeschlossen – {item} ist auf {device}.", {{u"item", item}, {u"device", device}});
}
// Takes no arguments and, like the other fixed strings, builds its QString from static literal
// data on each call.
QString AppLocalizationsDe::transfersEmpty() const {
    return u"Ihre abgeschlossenen Übertragungen werden hier angezeigt."_s;
}

} // namespace quaylet
