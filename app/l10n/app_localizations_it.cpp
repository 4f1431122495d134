/*
 * Supplies Italian texts for the AppLocalizations messages. While the program starts up, the file
 * registers a creation function for the "it" code. Cancel, close, delete, select-all and the
 * refresh tooltip read the toolkit label table for "it" through a lookup that is cached after the
 * first call. Other messages either return literals, fill named placeholders through
 * formatMessage, or pass a count with singular and plural forms to plural. Every method is const
 * and builds a new QString, so calls need no particular order.
 */
#include "app/l10n/app_localizations_it.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Initializing this constant in the unnamed namespace is what runs the registration during the
// file's dynamic initialization. The bool is never read, hence [[maybe_unused]]. The "it" code
// matches the code used in labels() and the header's default locale name.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"it", &createAppLocalizations<AppLocalizationsIt>);

// Performs the toolkitLabels lookup for "it" only on the first call and returns the cached
// reference after that. C++ runs this first initialization once even under concurrent calls.
// Because only a reference is stored, the table must stay alive as long as any message that reads
// from it can be called.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"it");
    return own;
}

} // namespace

// Hands the name to the base. The texts below never read it, so every instance returns the same
// Italian strings whatever name it was given.
AppLocalizationsIt::AppLocalizationsIt(QString localeName) : AppLocalizations(std::move(localeName)) {}

QString AppLocalizationsIt::actionAccept() const { return u"Accetta"_s; }
// Cancel, delete and select-all come from the toolkit table, so their wording is edited there.
QString AppLocalizationsIt::actionCancel() const { return labels().cancel; }
QString AppLocalizationsIt::actionChange() const { return u"Cambia"_s; }
QString AppLocalizationsIt::actionClear() const { return u"Cancella"_s; }
// Close reads the table's close field, while deny returns its own literal "Rifiuta", so the two
// actions show different text.
QString AppLocalizationsIt::actionClose() const { return labels().close; }
QString AppLocalizationsIt::actionConnect() const { return u"Connetti"_s; }
QString AppLocalizationsIt::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsIt::actionDeny() const { return u"Rifiuta"_s; }
QString AppLocalizationsIt::actionDeselectAll() const { return u"Deseleziona tutto"_s; }
// "File" is invariable in Italian, so the one word covers both one file and many.
QString AppLocalizationsIt::actionFiles() const { return u"File"_s; }
QString AppLocalizationsIt::actionFilesInstead() const { return u"Usa i file"_s; }
QString AppLocalizationsIt::actionFolder() const { return u"Cartella"_s; }
QString AppLocalizationsIt::actionMoveSelected() const { return u"Sposta selezionati"_s; }
QString AppLocalizationsIt::actionOk() const { return u"OK"_s; }
QString AppLocalizationsIt::actionOpenSettings() const { return u"Apri Impostazioni"_s; }
QString AppLocalizationsIt::actionReset() const { return u"Reimposta"_s; }
QString AppLocalizationsIt::actionResume() const { return u"Riprendi"_s; }
QString AppLocalizationsIt::actionSave() const { return u"Salva"_s; }
QString AppLocalizationsIt::actionScanNetwork() const { return u"Cerca in questa rete"_s; }
QString AppLocalizationsIt::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsIt::actionSelectFiles() const { return u"Seleziona file"_s; }
QString AppLocalizationsIt::actionSelectFolder() const { return u"Seleziona cartella"_s; }
QString AppLocalizationsIt::actionSend() const { return u"Invia"_s; }
QString AppLocalizationsIt::actionTest() const { return u"Prova"_s; }
QString AppLocalizationsIt::actionTryAgain() const { return u"Riprova"_s; }
QString AppLocalizationsIt::androidBackgroundStopped() const {
    // Elided words use the typographic apostrophe ’, as in "l’app" here and the other elisions in
    // this file. All of these texts stay fixed literals with no placeholders.
    return u"Android ha smesso di tenere Quaylet aperto in background, quindi non è possibile inviare file a questo dispositivo finché non riapri l’app."_s;
}
QString AppLocalizationsIt::anyDeviceDownload() const {
    return u"Quaylet non è ancora sull’altro dispositivo? Scaricalo lì:"_s;
}
QString AppLocalizationsIt::anyDeviceLinux() const {
    return u"Funziona anche con qualsiasi distribuzione Linux diffusa."_s;
}
QString AppLocalizationsIt::anyDeviceWorks() const {
    return u"Funziona con qualsiasi dispositivo e versione del sistema operativo — iPhone, Android, Mac, Windows e Linux, vecchi o nuovi."_s;
}
QString AppLocalizationsIt::bleHint() const {
    return u"Apri Quaylet sul dispositivo ricevente con la ricezione attiva. La ricerca Bluetooth si avvia automaticamente."_s;
}
QString AppLocalizationsIt::bleScanning() const { return u"Ricerca di destinatari nelle vicinanze"_s; }
QString AppLocalizationsIt::bleTitle() const { return u"Trova dispositivi Quaylet"_s; }
QString AppLocalizationsIt::bleUnavailable() const {
    return u"Il Bluetooth non è disponibile. Attivalo e consenti a Quaylet di accedere al Bluetooth."_s;
}
QString AppLocalizationsIt::bleWaiting() const {
    return u"Ancora niente. Tieni Quaylet aperto sul dispositivo ricevente e controlla che lì la ricezione sia attiva. Anche il codice QR di ricezione funziona sempre."_s;
}
QString AppLocalizationsIt::chooseFileFirst() const { return u"Scegli prima almeno un file."_s; }
// The {device} key in the list must match the placeholder in the pattern. The \n\n splits the text
// into two paragraphs. For the device "Laptop" the text begins "Laptop vuole connettersi".
QString AppLocalizationsIt::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} vuole connettersi a questo dispositivo.\n\nSe accetti, potrà inviare file qui e tu potrai inviarne a lui. Accetta solo dispositivi che riconosci.", {{u"device", device}});
}
QString AppLocalizationsIt::connectRequestTitle() const { return u"Richiesta di connessione"_s; }
QString AppLocalizationsIt::dateToday() const { return u"Oggi"_s; }
QString AppLocalizationsIt::dateYesterday() const { return u"Ieri"_s; }
// The caller's error is placed after the colon. folderFailed, moveFailed, openFolderFailed,
// pickFailed and receiveFailed share this "prefix: {error}" shape.
QString AppLocalizationsIt::deleteFailed(const QString &error) const {
    return formatMessage(u"Impossibile eliminare i file: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::deleteReceivedMany() const {
    return u"Questi file verranno rimossi definitivamente dai file ricevuti di Quaylet."_s;
}
// The typographic quotes “ ” are in the pattern, so the caller passes the bare name. "foto.jpg"
// gives a text that begins "“foto.jpg” verrà rimosso".
QString AppLocalizationsIt::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}” verrà rimosso definitivamente dai file ricevuti di Quaylet.", {{u"name", name}});
}
// Italian has separate one and other forms. Under CLDR plural rules a count of 1 belongs to one,
// and counts such as 0 or 4 belong to other. The one form names no number, so 1 gives "Eliminare
// il file ricevuto?" and 4 gives "Eliminare 4 file ricevuti?".
QString AppLocalizationsIt::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Eliminare il file ricevuto?", .other = u"Eliminare {count} file ricevuti?"}, {{u"count", count}});
}
QString AppLocalizationsIt::deviceActionHelp() const {
    return u"Usa Scansiona, Vicino, Rete o QR per connettere un altro dispositivo."_s;
}
// Similar to pairNotReady further down, but a separate message with its own verb.
QString AppLocalizationsIt::deviceGettingReady() const {
    return u"Questo dispositivo si sta ancora preparando. Riprova tra un momento."_s;
}
QString AppLocalizationsIt::deviceNameHelper() const { return u"Mostrato nel codice QR e nella ricerca Bluetooth."_s; }
QString AppLocalizationsIt::deviceNameHint() const { return u"es. IlMioTelefono"_s; }
QString AppLocalizationsIt::deviceNameTitle() const { return u"Nome del dispositivo"_s; }
QString AppLocalizationsIt::deviceNameUpdated() const {
    return u"Nome del dispositivo aggiornato. Mostra un nuovo codice QR per condividerlo."_s;
}
QString AppLocalizationsIt::deviceNearbyText() const { return u"Vicino"_s; }
QString AppLocalizationsIt::deviceNearbyTooltip() const {
    return u"Trova dispositivi Quaylet nelle vicinanze tramite Bluetooth"_s;
}
QString AppLocalizationsIt::deviceNetworkText() const { return u"Rete"_s; }
QString AppLocalizationsIt::deviceNetworkTooltip() const { return u"Cerca destinatari Quaylet in questa rete"_s; }
QString AppLocalizationsIt::devicesTitle() const { return u"Dispositivi"_s; }
// The singular form changes noun, adjective and verb together. 1 gives "1 dispositivo scaduto è
// stato rimosso." and 3 gives "3 dispositivi scaduti sono stati rimossi.".
QString AppLocalizationsIt::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"1 dispositivo scaduto è stato rimosso.", .other = u"{count} dispositivi scaduti sono stati rimossi."}, {{u"count", count}});
}
// "file" stays the same in both forms and only the participle agrees. 1 gives "1 file eliminato."
// and 5 gives "5 file eliminati.".
QString AppLocalizationsIt::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"1 file eliminato.", .other = u"{count} file eliminati."}, {{u"count", count}});
}
QString AppLocalizationsIt::filterAll() const { return u"Tutti"_s; }
QString AppLocalizationsIt::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsIt::filterDocs() const { return u"Documenti"_s; }
QString AppLocalizationsIt::filterQuayletAlbum() const { return u"Album Quaylet"_s; }
QString AppLocalizationsIt::filterVideos() const { return u"Video"_s; }
QString AppLocalizationsIt::folderEmpty() const { return u"Questa cartella non contiene file da inviare."_s; }
QString AppLocalizationsIt::folderFailed(const QString &error) const {
    return formatMessage(u"Impossibile leggere la cartella: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::folderPickTitle() const { return u"Scegli una cartella da inviare"_s; }
QString AppLocalizationsIt::folderPickerFailed() const { return u"Impossibile aprire la selezione della cartella."_s; }
// Both forms keep the {folder} placeholder, but only the other form has {count}, because the one
// form writes 1 directly. With 12 and "Vacanze" the result is "Cartella “Vacanze” pronta — 12
// file.".
QString AppLocalizationsIt::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Cartella “{folder}” pronta — 1 file.", .other = u"Cartella “{folder}” pronta — {count} file."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsIt::identityExpired() const {
    return u"L’identità di questo dispositivo è scaduta. Scansiona il suo nuovo codice QR."_s;
}
QString AppLocalizationsIt::libraryMore() const {
    return u"Scegli un’altra categoria per vedere il resto della tua libreria."_s;
}
QString AppLocalizationsIt::mediaLabelPhoto() const { return u"Foto"_s; }
QString AppLocalizationsIt::mediaLabelVideo() const { return u"Video"_s; }
QString AppLocalizationsIt::menuEditDeviceName() const { return u"Modifica nome del dispositivo"_s; }
QString AppLocalizationsIt::menuGridView() const { return u"Vista a griglia"_s; }
QString AppLocalizationsIt::menuListView() const { return u"Vista a elenco"_s; }
QString AppLocalizationsIt::moveFailed(const QString &error) const {
    return formatMessage(u"Impossibile spostare i file: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::moveFailedTitle() const { return u"Non è stato possibile spostare alcuni file"_s; }
// The count is how many items were already in the album. With 2, the other form gives "2 file
// erano già nell’album, quindi nulla è stato salvato due volte.".
QString AppLocalizationsIt::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"1 file era già nell’album, quindi nulla è stato salvato due volte.", .other = u"{count} file erano già nell’album, quindi nulla è stato salvato due volte."}, {{u"count", count}});
}
// Each form keeps subject and verb in agreement. 1 uses "è rimasto" and 3 gives "3 file non
// multimediali sono rimasti in Ricevuti.".
QString AppLocalizationsIt::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"1 file non multimediale è rimasto in Ricevuti.", .other = u"{count} file non multimediali sono rimasti in Ricevuti."}, {{u"count", count}});
}
// 1 gives "1 file spostato." and 6 gives "6 file spostati.".
QString AppLocalizationsIt::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"1 file spostato.", .other = u"{count} file spostati."}, {{u"count", count}});
}
QString AppLocalizationsIt::moveToFolder() const { return u"Sposta nella cartella"_s; }
QString AppLocalizationsIt::myFilesTitle() const { return u"I miei file"_s; }
QString AppLocalizationsIt::navReceived() const { return u"Ricevuti"_s; }
QString AppLocalizationsIt::navSend() const { return u"I miei file"_s; }
QString AppLocalizationsIt::navTransfers() const { return u"Trasferimenti"_s; }
// The device name comes before the colon. "Tablet" gives "Richiesta di connessione inviata a
// Tablet: accettala lì.".
QString AppLocalizationsIt::networkAsked(const QString &device) const {
    return formatMessage(u"Richiesta di connessione inviata a {device}: accettala lì.", {{u"device", device}});
}
QString AppLocalizationsIt::networkDevicesTitle() const { return u"Dispositivi in questa rete"_s; }
QString AppLocalizationsIt::networkFailed() const { return u"Impossibile cercare in questa rete."_s; }
QString AppLocalizationsIt::networkLooking() const { return u"Ricerca di dispositivi Quaylet in questa rete…"_s; }
// With "Laptop" the result is "Laptop non ha risposto.".
QString AppLocalizationsIt::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} non ha risposto.", {{u"device", device}});
}
QString AppLocalizationsIt::networkNone() const { return u"Nessun dispositivo Quaylet ha risposto in questa rete."_s; }
QString AppLocalizationsIt::networkShort() const { return u"Questa rete"_s; }
QString AppLocalizationsIt::noDevicesYet() const {
    return u"Ancora nessun dispositivo connesso. Scansiona un codice QR o trova un dispositivo nelle vicinanze."_s;
}
QString AppLocalizationsIt::openFolderFailed(const QString &error) const {
    return formatMessage(u"Impossibile aprire la cartella: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::pairBody() const {
    return u"Scegli due dispositivi che non riescono a trovarsi. Ricevono i dati l’uno dell’altro tramite questo dispositivo, quindi nessuno dei due ha bisogno di una propria fotocamera o del Bluetooth."_s;
}
// Two placeholders with keys first and second. "A" and "B" give "A e B ora possono vedersi.".
QString AppLocalizationsIt::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} e {second} ora possono vedersi.", {{u"first", first}, {u"second", second}});
}
// Uses the same two keys as pairDone and names both devices, because either of them may be
// unreachable.
QString AppLocalizationsIt::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Impossibile raggiungere {first} o {second}. Apri Quaylet su entrambi e tienili in questa rete.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsIt::pairNotReady() const {
    return u"Questo dispositivo si sta ancora avviando. Riprova tra un momento."_s;
}
QString AppLocalizationsIt::pairTitle() const { return u"Connetti due dispositivi"_s; }
// Only {device} is filled in. The rest of the sentence is fixed.
QString AppLocalizationsIt::peerPinned(const QString &device) const {
    return formatMessage(u"{device} è pronto per una connessione con certificato fissato.", {{u"device", device}});
}
// A colon rather than an em dash separates the two halves. It is a plain literal with no device
// name.
QString AppLocalizationsIt::peerCertificateChanged() const { return u"Certificato cambiato: ricollega per inviare"_s; }
QString AppLocalizationsIt::peerPinnedReady() const { return u"Certificato fissato, pronto per l’invio"_s; }
QString AppLocalizationsIt::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} è stato rimosso.", {{u"device", device}});
}
QString AppLocalizationsIt::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} ha risposto — certificato verificato.", {{u"device", device}});
}
// Same text as mediaLabelPhoto, but a separate method that can be changed alone.
QString AppLocalizationsIt::permissionPhotos() const { return u"Foto"_s; }
QString AppLocalizationsIt::photoAllow() const { return u"Consenti l’accesso alle foto"_s; }
QString AppLocalizationsIt::photoAskMessage() const {
    return u"Consenti a Quaylet di leggere la tua libreria foto: foto e video compariranno qui, pronti da inviare. Nulla lascia il dispositivo finché non lo invii."_s;
}
QString AppLocalizationsIt::photoAskTitle() const { return u"Invia foto da questo telefono"_s; }
QString AppLocalizationsIt::photoChooseMore() const { return u"Scegli altre"_s; }
QString AppLocalizationsIt::photoLimited() const { return u"Sono visibili solo le foto che hai condiviso."_s; }
QString AppLocalizationsIt::photoNoneAlbumMessage() const {
    return u"Le foto e i video ricevuti da Quaylet vengono archiviati in questo album in Foto o nella Galleria."_s;
}
QString AppLocalizationsIt::photoNoneAlbumTitle() const { return u"Ancora niente nell’album Quaylet"_s; }
QString AppLocalizationsIt::photoNoneFilterMessage() const {
    return u"Prova un altro filtro oppure sfoglia i file per inviare qualcos’altro."_s;
}
QString AppLocalizationsIt::photoNoneMessage() const {
    return u"Questa libreria foto è ancora vuota. Puoi comunque sfogliare i file da inviare."_s;
}
QString AppLocalizationsIt::photoNonePhotos() const { return u"Nessuna foto trovata"_s; }
QString AppLocalizationsIt::photoNoneTitle() const { return u"Nessuna foto o video trovato"_s; }
QString AppLocalizationsIt::photoNoneVideos() const { return u"Nessun video trovato"_s; }
QString AppLocalizationsIt::photoOffMessage() const {
    return u"Quaylet non può vedere la tua libreria foto. Attiva l’accesso a Foto nelle Impostazioni oppure scegli i file in un altro modo."_s;
}
QString AppLocalizationsIt::photoOffTitle() const { return u"L’accesso alle foto è disattivato"_s; }
// The desktop variant refers to "this computer", while photoUnavailableMessage below refers to the
// platform and to the Files action.
QString AppLocalizationsIt::photoUnavailableDesk() const {
    return u"Questo computer non ha una libreria foto da leggere. Seleziona invece i file da inviare."_s;
}
QString AppLocalizationsIt::photoUnavailableMessage() const {
    return u"Questa piattaforma non ha una libreria foto da leggere. Usa File per scegliere cosa inviare."_s;
}
QString AppLocalizationsIt::photoUnavailableTitle() const { return u"La libreria foto non è disponibile qui"_s; }
QString AppLocalizationsIt::pickFailed(const QString &error) const {
    return formatMessage(u"Impossibile aprire la selezione dei file: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::privacyTitle() const { return u"Privacy e note legali"_s; }
// Only the number and a percent sign. The quint64 value is not range-checked here, so 42 gives
// "42%" and larger values pass through unchanged.
QString AppLocalizationsIt::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsIt::readyToConnect() const { return u"Pronto per la connessione"_s; }
QString AppLocalizationsIt::receiveCodeOff() const { return u"Attiva la ricezione prima di mostrare questo codice."_s; }
QString AppLocalizationsIt::receiveCodeScan() const {
    return u"Fai scansionare questo codice dall’altro dispositivo."_s;
}
QString AppLocalizationsIt::receiveFailed(const QString &error) const {
    return formatMessage(u"Impossibile avviare la ricezione: {error}", {{u"error", error}});
}
QString AppLocalizationsIt::receiveHint() const {
    return u"Scansiona questo codice dall’interno di Quaylet sull’altro dispositivo. Un’app fotocamera può mostrarlo solo come testo."_s;
}
QString AppLocalizationsIt::receiveTitle() const { return u"Ricevi file"_s; }
QString AppLocalizationsIt::receivedEmpty() const { return u"Ancora niente qui"_s; }
QString AppLocalizationsIt::receivedEmptyHint() const {
    return u"I file che ricevi arrivano qui, pronti da inoltrare."_s;
}
// Uses formatMessage without plural, so the same words appear for every count. 3 gives "3
// selezionati".
QString AppLocalizationsIt::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} selezionati", {{u"count", count}});
}
QString AppLocalizationsIt::receivedTitle() const { return u"File ricevuti"_s; }
QString AppLocalizationsIt::receivingOff() const { return u"Ricezione disattivata"_s; }
QString AppLocalizationsIt::receivingOffNote() const {
    return u"Ricezione disattivata. Questo dispositivo non accetta più file."_s;
}
QString AppLocalizationsIt::receivingOffQr() const {
    return u"Ricezione disattivata. Attivala prima di mostrare il tuo codice QR."_s;
}
QString AppLocalizationsIt::receivingOn() const { return u"Ricezione attiva"_s; }
QString AppLocalizationsIt::receivingOnNote() const {
    return u"Ricezione attiva. Questo dispositivo può di nuovo accettare file."_s;
}
QString AppLocalizationsIt::receivingUnavailable() const {
    return u"La ricezione non è disponibile al momento. Chiudi le altre copie di Quaylet in questa rete e riapri."_s;
}
QString AppLocalizationsIt::removeFromList() const { return u"Rimuovi dall’elenco"_s; }
QString AppLocalizationsIt::resetAction() const { return u"Reimposta connessione"_s; }
// Two paragraphs separated by \n\n. The second explains that the device list on this device is
// emptied as well.
QString AppLocalizationsIt::resetBody() const {
    return u"Questo dispositivo riceve un certificato completamente nuovo. Gli altri dispositivi non potranno più riconoscerlo come lo stesso dispositivo, quindi dovranno associarsi di nuovo — scansionando il codice di ricezione oppure con Connetti due dispositivi.\n\nAnche l’elenco dei dispositivi su questo dispositivo viene svuotato: resterà solo ciò che associ da ora in poi."_s;
}
QString AppLocalizationsIt::resetDone() const {
    return u"Connessione reimpostata. Associa di nuovo gli altri dispositivi per inviare o ricevere."_s;
}
QString AppLocalizationsIt::resetFailed() const { return u"Impossibile reimpostare la connessione. Riprova."_s; }
QString AppLocalizationsIt::resetTitle() const { return u"Reimpostare la connessione?"_s; }
QString AppLocalizationsIt::resumeChooseFiles() const {
    return u"Scegli di nuovo quei file, poi invia per riprendere."_s;
}
QString AppLocalizationsIt::resumePair() const { return u"Associa di nuovo quel dispositivo, poi invia."_s; }
QString AppLocalizationsIt::scanHint() const { return u"Centra un codice QR di Quaylet nel riquadro"_s; }
QString AppLocalizationsIt::scanTitle() const { return u"Scansiona codice Quaylet"_s; }
QString AppLocalizationsIt::selectADevice() const { return u"Seleziona un dispositivo"_s; }
QString AppLocalizationsIt::sendDeviceLabel() const { return u"Dispositivo"_s; }
// The one form writes the digit 1 and omits {count}, so it reads correctly only when chosen for a
// count of 1. With 3 and "2 MB", the other form gives "Invia 3 file (2 MB)".
QString AppLocalizationsIt::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Invia 1 file ({size})", .other = u"Invia {count} file ({size})"}, {{u"count", count}, {u"size", size}});
}
// The same forms without the size. 4 gives "Invia 4 file".
QString AppLocalizationsIt::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Invia 1 file", .other = u"Invia {count} file"}, {{u"count", count}});
}
QString AppLocalizationsIt::sendFindNearby() const { return u"Trova un dispositivo Quaylet nelle vicinanze"_s; }
QString AppLocalizationsIt::sendNoDevices() const { return u"Ancora nessun dispositivo Quaylet"_s; }
QString AppLocalizationsIt::sendNoFiles() const { return u"Nessun file pronto da inviare."_s; }
QString AppLocalizationsIt::sendPopupHint() const {
    return u"Apri Quaylet sull’altro dispositivo con la ricezione attiva, poi trovalo nelle vicinanze, scansiona il suo codice o cercalo in questa rete."_s;
}
QString AppLocalizationsIt::sendToDevice() const { return u"Invia a un dispositivo"_s; }
// 1 gives "1 file condiviso pronto da inviare." and 2 gives "2 file condivisi pronti da inviare.".
QString AppLocalizationsIt::sharedReady(quint64 count) const {
    return plural(count, {.one = u"1 file condiviso pronto da inviare.", .other = u"{count} file condivisi pronti da inviare."}, {{u"count", count}});
}
QString AppLocalizationsIt::showReceiveCode() const { return u"Mostra codice di ricezione"_s; }
QString AppLocalizationsIt::syncAdd() const { return u"Aggiungi sincronizzazione"_s; }
QString AppLocalizationsIt::syncDelete() const { return u"Elimina sincronizzazione"_s; }
QString AppLocalizationsIt::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} trovato in rete. Destinazione della sincronizzazione aggiornata.", {{u"device", device}});
}
// The 5 is fixed text, not an argument. The device name is the only value filled in.
QString AppLocalizationsIt::syncRetryScan(const QString &device) const {
    return formatMessage(u"La sincronizzazione non è riuscita a raggiungere {device} dopo 5 tentativi. Ricerca nella rete in corso.", {{u"device", device}});
}
// The size is an already formatted string inserted as it is. "3 MB" gives "3 MB trasferiti".
QString AppLocalizationsIt::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} trasferiti", {{u"size", size}});
}
QString AppLocalizationsIt::syncWholeMedia() const { return u"Tutte le Foto/Galleria"_s; }
QString AppLocalizationsIt::testingConnection() const { return u"Verifica della connessione…"_s; }
QString AppLocalizationsIt::thisDeviceQr() const { return u"Questo è il codice QR di questo dispositivo."_s; }
QString AppLocalizationsIt::tooltipDetailView() const { return u"Vista dettagli"_s; }
QString AppLocalizationsIt::tooltipOpenFolder() const { return u"Apri cartella"_s; }
// Comes from the toolkit table's refresh field, not from a literal.
QString AppLocalizationsIt::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsIt::tooltipThumbnailView() const { return u"Vista miniature"_s; }
QString AppLocalizationsIt::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Trasferimento completato — {item} è su {device}.", {{u"item", item}, {u"device", device}});
}
// The empty-state text for the transfers list, returned as a plain literal.
QString AppLocalizationsIt::transfersEmpty() const { return u"I trasferimenti completati verranno mostrati qui."_s; }

} // namespace quaylet
