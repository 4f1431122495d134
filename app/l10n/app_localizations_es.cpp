/*
 * Supplies the Spanish texts for the messages declared through the shared message macro, using the
 * same three shapes as the English catalogue: fixed literals, formatMessage with named
 * placeholders, and plural given a singular and a plural wording with the count. Five toolkit
 * words come from the Spanish ToolkitLabels through labels(); one of them, the close action, is
 * filled from the dismiss field rather than close. The class registers a factory under "es" while
 * the translation unit's namespace-scope objects are initialised. Punctuation follows Spanish use:
 * opening ¿ marks, «» quotes, and colons where the English texts use a dash.
 */
#include "app/l10n/app_localizations_es.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The flag is never read. It exists so that registration runs while this object is initialised,
// and [[maybe_unused]] keeps the compiler quiet about that. The factory
// createAppLocalizations<AppLocalizationsEs> lets the registry build the Spanish catalogue by key
// alone. The "es" here and the "es" given to toolkitLabels are independent literals, so both
// change together.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"es", &createAppLocalizations<AppLocalizationsEs>);

// Returns the Spanish toolkit words. toolkitLabels runs only on the first call, and later calls
// reuse the stored reference, so the labels object must outlive every message call that reads it.
const ToolkitLabels &labels() {
    // A function-local static reference is bound once on first entry, and the language guarantees
    // that concurrent first calls bind it exactly once.
    static const ToolkitLabels &own = toolkitLabels(u"es");
    return own;
}

} // namespace

// Hands the locale name to the base class by move. Nothing here checks that it agrees with the
// "es" registration key.
AppLocalizationsEs::AppLocalizationsEs(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Each definition must match a declaration the message macro adds to the class, in name,
// parameters and constness, or the file does not compile.
QString AppLocalizationsEs::actionAccept() const { return u"Aceptar"_s; }
// Taken from the Spanish toolkit labels, so the word is changed there rather than in this file.
QString AppLocalizationsEs::actionCancel() const { return labels().cancel; }
QString AppLocalizationsEs::actionChange() const { return u"Cambiar"_s; }
QString AppLocalizationsEs::actionClear() const { return u"Limpiar"_s; }
// Filled from dismiss, not from close as in the English catalogue, so changing the Spanish close
// label would not change this action.
QString AppLocalizationsEs::actionClose() const { return labels().dismiss; }
QString AppLocalizationsEs::actionConnect() const { return u"Conectar"_s; }
// Comes from deleteLabel, keeping this action identical to the toolkit's own delete text.
QString AppLocalizationsEs::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsEs::actionDeny() const { return u"Rechazar"_s; }
QString AppLocalizationsEs::actionDeselectAll() const { return u"Deseleccionar todo"_s; }
QString AppLocalizationsEs::actionFiles() const { return u"Archivos"_s; }
QString AppLocalizationsEs::actionFilesInstead() const { return u"Usar archivos"_s; }
QString AppLocalizationsEs::actionFolder() const { return u"Carpeta"_s; }
QString AppLocalizationsEs::actionMoveSelected() const { return u"Mover selección"_s; }
// Returns the same word as actionAccept. The messages stay separate, so either can change without
// affecting the other.
QString AppLocalizationsEs::actionOk() const { return u"Aceptar"_s; }
QString AppLocalizationsEs::actionOpenSettings() const { return u"Abrir Ajustes"_s; }
QString AppLocalizationsEs::actionReset() const { return u"Restablecer"_s; }
QString AppLocalizationsEs::actionResume() const { return u"Reanudar"_s; }
QString AppLocalizationsEs::actionSave() const { return u"Guardar"_s; }
QString AppLocalizationsEs::actionScanNetwork() const { return u"Buscar en esta red"_s; }
// Shares the toolkit's select-all wording; the matching deselect action above is a plain literal
// instead.
QString AppLocalizationsEs::actionSelectAll() const { return labels().selectAll; }
// This label takes no count, so "archivo(s)" covers one or many files in one string instead of
// going through plural.
QString AppLocalizationsEs::actionSelectFiles() const { return u"Seleccionar archivo(s)"_s; }
QString AppLocalizationsEs::actionSelectFolder() const { return u"Seleccionar carpeta"_s; }
QString AppLocalizationsEs::actionSend() const { return u"Enviar"_s; }
QString AppLocalizationsEs::actionTest() const { return u"Probar"_s; }
QString AppLocalizationsEs::actionTryAgain() const { return u"Reintentar"_s; }
// Returned whenever asked, with no platform check; when the Android-specific text appears is up to
// the caller.
QString AppLocalizationsEs::androidBackgroundStopped() const {
    return u"Android ha dejado de mantener Quaylet abierto en segundo plano, así que no se puede enviar nada a este dispositivo hasta que vuelvas a abrir la app."_s;
}
// Opens with ¿ and ends with a colon, so it reads as a lead-in to whatever the caller shows after
// it.
QString AppLocalizationsEs::anyDeviceDownload() const {
    return u"¿Aún no tienes Quaylet en el otro dispositivo? Descárgalo allí:"_s;
}
QString AppLocalizationsEs::anyDeviceLinux() const {
    return u"También funciona con cualquier distribución de Linux importante."_s;
}
// A colon introduces the list of systems where the English text uses an em dash; the accented
// letters still need the source read as UTF-8.
QString AppLocalizationsEs::anyDeviceWorks() const {
    return u"Funciona con cualquier dispositivo y cualquier versión del sistema: iPhone, Android, Mac, Windows y Linux, antiguos o nuevos."_s;
}
QString AppLocalizationsEs::bleHint() const {
    return u"Abre Quaylet en el dispositivo receptor con la recepción activada. La búsqueda por Bluetooth empieza automáticamente."_s;
}
QString AppLocalizationsEs::bleScanning() const { return u"Buscando receptores cercanos"_s; }
QString AppLocalizationsEs::bleTitle() const { return u"Buscar dispositivos Quaylet"_s; }
QString AppLocalizationsEs::bleUnavailable() const {
    return u"El Bluetooth no está disponible. Actívalo y permite que Quaylet acceda a él."_s;
}
// A fixed message with no elapsed time or device name, so it reads the same however long the
// search has gone on.
QString AppLocalizationsEs::bleWaiting() const {
    return u"Todavía nada. Mantén Quaylet abierto en el dispositivo receptor y comprueba que la recepción esté activada allí. El código QR de recepción también funciona siempre."_s;
}
QString AppLocalizationsEs::chooseFileFirst() const { return u"Elige primero al menos un archivo."_s; }
// formatMessage puts the name in place of {device}: for "Desk" the first line reads "Desk quiere
// conectarse a este dispositivo." The \n\n leaves a blank line before the advice.
QString AppLocalizationsEs::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} quiere conectarse a este dispositivo.\n\nSi aceptas, podrá enviarte archivos y tú podrás enviarle archivos. Acepta solo dispositivos que reconozcas.", {{u"device", device}});
}
QString AppLocalizationsEs::connectRequestTitle() const { return u"Solicitud de conexión"_s; }
QString AppLocalizationsEs::dateToday() const { return u"Hoy"_s; }
QString AppLocalizationsEs::dateYesterday() const { return u"Ayer"_s; }
// The caller's error text follows the colon untranslated: "disk full" gives "No se pudieron
// eliminar los archivos: disk full".
QString AppLocalizationsEs::deleteFailed(const QString &error) const {
    return formatMessage(u"No se pudieron eliminar los archivos: {error}", {{u"error", error}});
}
QString AppLocalizationsEs::deleteReceivedMany() const {
    return u"Estos archivos se quitarán para siempre de los recibidos de Quaylet."_s;
}
// The «» marks around {name} are part of the literal, so the name is shown quoted without the
// caller adding any marks.
QString AppLocalizationsEs::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"«{name}» se quitará para siempre de los recibidos de Quaylet.", {{u"name", name}});
}
// The singular form leaves out {count} and keeps the article "el"; the plural form takes the
// number, so filled with 3 it reads "¿Eliminar 3 archivos recibidos?". Both forms keep the opening
// ¿.
QString AppLocalizationsEs::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"¿Eliminar el archivo recibido?", .other = u"¿Eliminar {count} archivos recibidos?"}, {{u"count", count}});
}
// Cerca and Red here repeat deviceNearbyText and deviceNetworkText word for word, so renaming
// those buttons means editing this sentence too.
QString AppLocalizationsEs::deviceActionHelp() const {
    return u"Usa Escanear, Cerca, Red o QR para conectar otro dispositivo."_s;
}
// Close to pairNotReady in wording, but kept as its own message so the two can diverge.
QString AppLocalizationsEs::deviceGettingReady() const {
    return u"Este dispositivo aún se está preparando. Inténtalo de nuevo en un momento."_s;
}
QString AppLocalizationsEs::deviceNameHelper() const {
    return u"Se muestra en el código QR y en la búsqueda por Bluetooth."_s;
}
// An example name shown as input hint text only; it includes an accented letter, and nothing
// checks the user's input against it.
QString AppLocalizationsEs::deviceNameHint() const { return u"p. ej., MiMóvil"_s; }
QString AppLocalizationsEs::deviceNameTitle() const { return u"Nombre del dispositivo"_s; }
QString AppLocalizationsEs::deviceNameUpdated() const {
    return u"Nombre del dispositivo actualizado. Muestra un nuevo código QR para compartirlo."_s;
}
// The short button word pairs with the tooltip sentence below it, as "Red" does with
// deviceNetworkTooltip.
QString AppLocalizationsEs::deviceNearbyText() const { return u"Cerca"_s; }
QString AppLocalizationsEs::deviceNearbyTooltip() const {
    return u"Buscar dispositivos Quaylet cercanos por Bluetooth"_s;
}
QString AppLocalizationsEs::deviceNetworkText() const { return u"Red"_s; }
QString AppLocalizationsEs::deviceNetworkTooltip() const { return u"Buscar receptores de Quaylet en esta red"_s; }
QString AppLocalizationsEs::devicesTitle() const { return u"Dispositivos"_s; }
// The verb agrees with the number, "ha" in the singular form and "han" in the plural form; 4 gives
// "Se han quitado 4 dispositivos caducados.".
QString AppLocalizationsEs::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"Se ha quitado 1 dispositivo caducado.", .other = u"Se han quitado {count} dispositivos caducados."}, {{u"count", count}});
}
// The participle agrees as well: 1 gives "1 archivo eliminado.", 5 gives "5 archivos eliminados.".
QString AppLocalizationsEs::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"1 archivo eliminado.", .other = u"{count} archivos eliminados."}, {{u"count", count}});
}
QString AppLocalizationsEs::filterAll() const { return u"Todo"_s; }
QString AppLocalizationsEs::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsEs::filterDocs() const { return u"Documentos"_s; }
QString AppLocalizationsEs::filterQuayletAlbum() const { return u"Álbum de Quaylet"_s; }
QString AppLocalizationsEs::filterVideos() const { return u"Vídeos"_s; }
QString AppLocalizationsEs::folderEmpty() const { return u"Esa carpeta no tiene archivos para enviar."_s; }
QString AppLocalizationsEs::folderFailed(const QString &error) const {
    return formatMessage(u"No se pudo leer esa carpeta: {error}", {{u"error", error}});
}
QString AppLocalizationsEs::folderPickTitle() const { return u"Elige una carpeta para enviar"_s; }
QString AppLocalizationsEs::folderPickerFailed() const { return u"No se pudo abrir el selector de carpetas."_s; }
// {folder} appears in both forms and {count} only in the plural one; count 4 with folder "Viaje"
// gives "Carpeta «Viaje» lista: 4 archivos.".
QString AppLocalizationsEs::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Carpeta «{folder}» lista: 1 archivo.", .other = u"Carpeta «{folder}» lista: {count} archivos."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsEs::identityExpired() const {
    return u"La identidad de este dispositivo ha caducado. Escanea su nuevo código QR."_s;
}
QString AppLocalizationsEs::libraryMore() const { return u"Elige otra categoría para ver el resto de tu fototeca."_s; }
QString AppLocalizationsEs::mediaLabelPhoto() const { return u"Foto"_s; }
QString AppLocalizationsEs::mediaLabelVideo() const { return u"Vídeo"_s; }
QString AppLocalizationsEs::menuEditDeviceName() const { return u"Editar nombre del dispositivo"_s; }
QString AppLocalizationsEs::menuGridView() const { return u"Vista de cuadrícula"_s; }
QString AppLocalizationsEs::menuListView() const { return u"Vista de lista"_s; }
// As in deleteFailed, the error text is appended after the colon exactly as given.
QString AppLocalizationsEs::moveFailed(const QString &error) const {
    return formatMessage(u"No se pudieron mover los archivos: {error}", {{u"error", error}});
}
// A title with no count in it, so it needs no plural.
QString AppLocalizationsEs::moveFailedTitle() const { return u"Algunos archivos no se pudieron mover"_s; }
// Only the subject and verb change between forms, and both end with the same clause; with 2 the
// plural form reads "2 ya estaban en el álbum, así que no se guardó nada dos veces.".
QString AppLocalizationsEs::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"1 ya estaba en el álbum, así que no se guardó nada dos veces.", .other = u"{count} ya estaban en el álbum, así que no se guardó nada dos veces."}, {{u"count", count}});
}
// The relative clause agrees with the number; with 3 the plural form reads "3 archivos que no son
// multimedia se quedan en Recibidos.", where "Recibidos" matches navReceived.
QString AppLocalizationsEs::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"1 archivo que no es multimedia se queda en Recibidos.", .other = u"{count} archivos que no son multimedia se quedan en Recibidos."}, {{u"count", count}});
}
// 1 gives "1 archivo movido." and 6 gives "6 archivos movidos.".
QString AppLocalizationsEs::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"1 archivo movido.", .other = u"{count} archivos movidos."}, {{u"count", count}});
}
QString AppLocalizationsEs::moveToFolder() const { return u"Mover a carpeta"_s; }
// Same words as navSend but a separate message, so changing one leaves the other as it is.
QString AppLocalizationsEs::myFilesTitle() const { return u"Mis archivos"_s; }
QString AppLocalizationsEs::navReceived() const { return u"Recibidos"_s; }
QString AppLocalizationsEs::navSend() const { return u"Mis archivos"_s; }
QString AppLocalizationsEs::navTransfers() const { return u"Transferencias"_s; }
// For "Desk" the result is "Se ha pedido a Desk que se conecte: acéptalo allí.".
QString AppLocalizationsEs::networkAsked(const QString &device) const {
    return formatMessage(u"Se ha pedido a {device} que se conecte: acéptalo allí.", {{u"device", device}});
}
QString AppLocalizationsEs::networkDevicesTitle() const { return u"Dispositivos en esta red"_s; }
QString AppLocalizationsEs::networkFailed() const { return u"No se pudo buscar en esta red."_s; }
QString AppLocalizationsEs::networkLooking() const { return u"Buscando dispositivos Quaylet en esta red…"_s; }
// The name opens the sentence and is shown exactly as passed.
QString AppLocalizationsEs::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} no ha respondido.", {{u"device", device}});
}
QString AppLocalizationsEs::networkNone() const { return u"Ningún dispositivo Quaylet ha respondido en esta red."_s; }
QString AppLocalizationsEs::networkShort() const { return u"Esta red"_s; }
QString AppLocalizationsEs::noDevicesYet() const {
    return u"Aún no hay dispositivos conectados. Escanea un código QR o busca un dispositivo cercano."_s;
}
QString AppLocalizationsEs::openFolderFailed(const QString &error) const {
    return formatMessage(u"No se pudo abrir la carpeta: {error}", {{u"error", error}});
}
QString AppLocalizationsEs::pairBody() const {
    return u"Elige dos dispositivos que no se encuentran entre sí. Este dispositivo les pasa los datos del otro, así que ninguno necesita cámara ni Bluetooth propios."_s;
}
// Names fill the placeholders in the order given, so ("A", "B") reads "A y B ya pueden verse.".
QString AppLocalizationsEs::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} y {second} ya pueden verse.", {{u"first", first}, {u"second", second}});
}
// Takes the same two names as pairDone and does not say which of the two devices could not be
// reached.
QString AppLocalizationsEs::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"No se pudo contactar con {first} ni con {second}. Abre Quaylet en ambos y mantenlos en esta red.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsEs::pairNotReady() const {
    return u"Este dispositivo aún se está iniciando. Inténtalo de nuevo en un momento."_s;
}
QString AppLocalizationsEs::pairTitle() const { return u"Conectar dos dispositivos"_s; }
// Takes a device name, while peerPinnedReady below is a fixed status line.
QString AppLocalizationsEs::peerPinned(const QString &device) const {
    return formatMessage(u"{device} está listo para una conexión anclada.", {{u"device", device}});
}
// Out of alphabetical order among the peer messages. Order of definition has no effect on
// behaviour.
QString AppLocalizationsEs::peerCertificateChanged() const { return u"El certificado cambió: vuelve a conectar para enviar"_s; }
QString AppLocalizationsEs::peerPinnedReady() const { return u"Anclado y listo para enviar"_s; }
QString AppLocalizationsEs::peerRemoved(const QString &device) const {
    return formatMessage(u"Se ha quitado {device}.", {{u"device", device}});
}
// For "Desk" the result is "Desk ha respondido: anclaje verificado.".
QString AppLocalizationsEs::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} ha respondido: anclaje verificado.", {{u"device", device}});
}
QString AppLocalizationsEs::permissionPhotos() const { return u"Fotos"_s; }
QString AppLocalizationsEs::photoAllow() const { return u"Permitir acceso a las fotos"_s; }
QString AppLocalizationsEs::photoAskMessage() const {
    return u"Permite que Quaylet lea tu fototeca y tus fotos y vídeos aparecerán aquí, listos para enviar. Nada sale del dispositivo hasta que lo envíes."_s;
}
QString AppLocalizationsEs::photoAskTitle() const { return u"Enviar fotos desde este teléfono"_s; }
QString AppLocalizationsEs::photoChooseMore() const { return u"Elegir más"_s; }
QString AppLocalizationsEs::photoLimited() const { return u"Solo se ven las fotos que has compartido."_s; }
QString AppLocalizationsEs::photoNoneAlbumMessage() const {
    return u"Las fotos y los vídeos que recibe Quaylet se guardan en este álbum de Fotos o de la Galería."_s;
}
QString AppLocalizationsEs::photoNoneAlbumTitle() const { return u"Aún no hay nada en el álbum de Quaylet"_s; }
QString AppLocalizationsEs::photoNoneFilterMessage() const {
    return u"Prueba con otro filtro o explora los archivos para enviar otra cosa."_s;
}
QString AppLocalizationsEs::photoNoneMessage() const {
    return u"Esta fototeca aún está vacía. Aun así, puedes explorar los archivos para enviarlos."_s;
}
QString AppLocalizationsEs::photoNonePhotos() const { return u"No se han encontrado fotos"_s; }
QString AppLocalizationsEs::photoNoneTitle() const { return u"No se han encontrado fotos ni vídeos"_s; }
QString AppLocalizationsEs::photoNoneVideos() const { return u"No se han encontrado vídeos"_s; }
QString AppLocalizationsEs::photoOffMessage() const {
    return u"Quaylet no puede ver tu fototeca. Activa el acceso a Fotos en Ajustes o elige los archivos de otra forma."_s;
}
QString AppLocalizationsEs::photoOffTitle() const { return u"El acceso a las fotos está desactivado"_s; }
// Computer wording, while photoUnavailableMessage below is the general platform wording; the
// caller chooses between them.
QString AppLocalizationsEs::photoUnavailableDesk() const {
    return u"Este ordenador no tiene una fototeca que leer. Selecciona en su lugar los archivos que quieres enviar."_s;
}
QString AppLocalizationsEs::photoUnavailableMessage() const {
    return u"Esta plataforma no tiene una fototeca que leer. Usa Archivos para elegir qué enviar."_s;
}
QString AppLocalizationsEs::photoUnavailableTitle() const { return u"La fototeca no está disponible aquí"_s; }
QString AppLocalizationsEs::pickFailed(const QString &error) const {
    return formatMessage(u"No se pudo abrir el selector de archivos: {error}", {{u"error", error}});
}
QString AppLocalizationsEs::privacyTitle() const { return u"Privacidad y aviso legal"_s; }
// The unsigned percent is written before the % sign: 42 gives "42%". Nothing here rounds or clamps
// the value, so the caller must keep it in range.
QString AppLocalizationsEs::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsEs::readyToConnect() const { return u"Listo para conectar"_s; }
// Much the same as receivingOffQr, kept as a separate message.
QString AppLocalizationsEs::receiveCodeOff() const { return u"Activa la recepción antes de mostrar este código."_s; }
QString AppLocalizationsEs::receiveCodeScan() const { return u"Deja que el otro dispositivo escanee este código."_s; }
QString AppLocalizationsEs::receiveFailed(const QString &error) const {
    return formatMessage(u"No se pudo iniciar la recepción: {error}", {{u"error", error}});
}
QString AppLocalizationsEs::receiveHint() const {
    return u"Escanea este código desde Quaylet en el otro dispositivo. Una app de cámara solo puede mostrarlo como texto."_s;
}
QString AppLocalizationsEs::receiveTitle() const { return u"Recibir archivos"_s; }
QString AppLocalizationsEs::receivedEmpty() const { return u"Aún no hay nada"_s; }
QString AppLocalizationsEs::receivedEmptyHint() const {
    return u"Los archivos que recibas aparecerán aquí, listos para reenviarlos."_s;
}
// formatMessage, not plural, builds this text, so one wording with the plural "seleccionados"
// serves every count.
QString AppLocalizationsEs::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} seleccionados", {{u"count", count}});
}
QString AppLocalizationsEs::receivedTitle() const { return u"Archivos recibidos"_s; }
QString AppLocalizationsEs::receivingOff() const { return u"La recepción está desactivada"_s; }
// The Off and On notes mirror each other and extend the shorter receivingOff and receivingOn
// labels.
QString AppLocalizationsEs::receivingOffNote() const {
    return u"La recepción está desactivada. Este dispositivo ya no acepta archivos."_s;
}
QString AppLocalizationsEs::receivingOffQr() const {
    return u"La recepción está desactivada. Actívala antes de mostrar tu código QR."_s;
}
QString AppLocalizationsEs::receivingOn() const { return u"La recepción está activada"_s; }
QString AppLocalizationsEs::receivingOnNote() const {
    return u"La recepción está activada. Este dispositivo vuelve a aceptar archivos."_s;
}
QString AppLocalizationsEs::receivingUnavailable() const {
    return u"La recepción no está disponible ahora mismo. Cierra las otras copias de Quaylet en esta red y vuelve a abrirla."_s;
}
QString AppLocalizationsEs::removeFromList() const { return u"Quitar de la lista"_s; }
QString AppLocalizationsEs::resetAction() const { return u"Restablecer conexión"_s; }
// Two paragraphs split by \n\n; the text only describes the reset and does nothing itself.
QString AppLocalizationsEs::resetBody() const {
    return u"Este dispositivo recibirá un certificado totalmente nuevo. Los demás dispositivos ya no podrán saber que es el mismo, así que tendrán que vincularse de nuevo con él, escaneando el código de recepción o con Conectar dos dispositivos.\n\nTambién se vaciará la lista de dispositivos de este dispositivo, de modo que solo quedará lo que vincules a partir de ahora."_s;
}
QString AppLocalizationsEs::resetDone() const {
    return u"Conexión restablecida. Vuelve a vincular los demás dispositivos para enviar o recibir."_s;
}
QString AppLocalizationsEs::resetFailed() const { return u"No se pudo restablecer la conexión. Inténtalo de nuevo."_s; }
QString AppLocalizationsEs::resetTitle() const { return u"¿Restablecer la conexión?"_s; }
QString AppLocalizationsEs::resumeChooseFiles() const {
    return u"Vuelve a elegir esos archivos y envíalos para reanudar."_s;
}
QString AppLocalizationsEs::resumePair() const { return u"Vuelve a vincularte con ese dispositivo y luego envía."_s; }
QString AppLocalizationsEs::scanHint() const { return u"Centra un código QR de Quaylet en el recuadro"_s; }
QString AppLocalizationsEs::scanTitle() const { return u"Escanear código de Quaylet"_s; }
QString AppLocalizationsEs::selectADevice() const { return u"Selecciona un dispositivo"_s; }
QString AppLocalizationsEs::sendDeviceLabel() const { return u"Dispositivo"_s; }
// size arrives already formatted and is inserted as given; count 2 with "3.1 MB" gives "Enviar 2
// archivos (3.1 MB)".
QString AppLocalizationsEs::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Enviar 1 archivo ({size})", .other = u"Enviar {count} archivos ({size})"}, {{u"count", count}, {u"size", size}});
}
// Same sentence without the size, for when the caller has no total to show.
QString AppLocalizationsEs::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Enviar 1 archivo", .other = u"Enviar {count} archivos"}, {{u"count", count}});
}
QString AppLocalizationsEs::sendFindNearby() const { return u"Buscar un dispositivo Quaylet cercano"_s; }
QString AppLocalizationsEs::sendNoDevices() const { return u"Aún no hay dispositivos Quaylet"_s; }
QString AppLocalizationsEs::sendNoFiles() const { return u"No hay archivos listos para enviar."_s; }
QString AppLocalizationsEs::sendPopupHint() const {
    return u"Abre Quaylet en el otro dispositivo con la recepción activada y luego búscalo cerca, escanea su código o búscalo en esta red."_s;
}
QString AppLocalizationsEs::sendToDevice() const { return u"Enviar a un dispositivo"_s; }
// 1 gives "1 archivo compartido listo para enviar." and 4 gives "4 archivos compartidos listos
// para enviar.".
QString AppLocalizationsEs::sharedReady(quint64 count) const {
    return plural(count, {.one = u"1 archivo compartido listo para enviar.", .other = u"{count} archivos compartidos listos para enviar."}, {{u"count", count}});
}
QString AppLocalizationsEs::showReceiveCode() const { return u"Mostrar código de recepción"_s; }
QString AppLocalizationsEs::syncAdd() const { return u"Añadir sincronización"_s; }
QString AppLocalizationsEs::syncDelete() const { return u"Eliminar sincronización"_s; }
// For "Desk" the result is "Se ha encontrado Desk en la red. Destino de sincronización
// actualizado.".
QString AppLocalizationsEs::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"Se ha encontrado {device} en la red. Destino de sincronización actualizado.", {{u"device", device}});
}
// The 5 is literal text and is not taken from any value here, so a different number of attempts
// has to be written into this string and into its English counterpart.
QString AppLocalizationsEs::syncRetryScan(const QString &device) const {
    return formatMessage(u"La sincronización no pudo contactar con {device} tras 5 intentos. Buscando en la red.", {{u"device", device}});
}
// The size comes formatted from the caller and is always followed by the plural "transferidos":
// "12 MB" gives "12 MB transferidos".
QString AppLocalizationsEs::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} transferidos", {{u"size", size}});
}
QString AppLocalizationsEs::syncWholeMedia() const { return u"Todas las Fotos/Galería"_s; }
QString AppLocalizationsEs::testingConnection() const { return u"Probando la conexión…"_s; }
QString AppLocalizationsEs::thisDeviceQr() const { return u"Este es el código QR de este dispositivo."_s; }
QString AppLocalizationsEs::tooltipDetailView() const { return u"Vista de detalles"_s; }
QString AppLocalizationsEs::tooltipOpenFolder() const { return u"Abrir carpeta"_s; }
// The fifth toolkit-backed text, read through labels() like cancel, close, delete and select all.
QString AppLocalizationsEs::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsEs::tooltipThumbnailView() const { return u"Vista de miniaturas"_s; }
// Item and device fill the sentence in that order: "notes.pdf" and "Laptop" give "Transferencia
// completada: notes.pdf está en Laptop.".
QString AppLocalizationsEs::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Transferencia completada: {item} está en {device}.", {{u"item", item}, {u"device", device}});
}
// The last message, a fixed literal; any message added to the shared macro needs a Spanish body
// here as well.
QString AppLocalizationsEs::transfersEmpty() const { return u"Tus transferencias completadas aparecerán aquí."_s; }

} // namespace quaylet
