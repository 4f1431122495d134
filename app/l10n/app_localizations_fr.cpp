/*
 * Supplies French text for the app's messages by overriding AppLocalizations with one method per
 * message. While this translation unit is initialized, it registers a factory for
 * AppLocalizationsFr under the key fr, so the registry can build this class when that locale is
 * asked for. Most methods return a fixed UTF-16 literal. Five return shared labels that are
 * fetched once from the French ToolkitLabels. Methods that take arguments insert them through
 * formatMessage, or pick a singular or plural form through plural and then insert them. The
 * methods keep no per-instance state, so they can be called in any order once an instance exists.
 */
#include "app/l10n/app_localizations_fr.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The bool exists only so that the registration call runs while this translation unit is
// initialized. Nothing reads it, hence maybe_unused. Removing the variable would also remove this
// registration of the fr factory.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"fr", &createAppLocalizations<AppLocalizationsFr>);

// Looks up the French toolkit labels on the first call only and caches the reference in a
// function-local static, whose initialization C++ makes thread-safe. Later calls return the cached
// reference. Because only a reference is kept, the object that toolkitLabels returns must stay
// alive for as long as any method here can be called.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"fr");
    return own;
}

} // namespace

// Hands the locale name to the AppLocalizations base by moving it. This class adds no members of
// its own.
AppLocalizationsFr::AppLocalizationsFr(QString localeName) : AppLocalizations(std::move(localeName)) {}

// The _s operator from Qt::StringLiterals builds the QString from the UTF-16 literal without a
// run-time conversion from another encoding, so accented characters such as é and the typographic
// apostrophe stay exactly as written.
QString AppLocalizationsFr::actionAccept() const { return u"Accepter"_s; }
// Cancel, Close, Delete, Select all and the Refresh tooltip come from ToolkitLabels rather than
// from a literal. Changing their French wording means changing the toolkit labels, not this file.
QString AppLocalizationsFr::actionCancel() const { return labels().cancel; }
QString AppLocalizationsFr::actionChange() const { return u"Modifier"_s; }
QString AppLocalizationsFr::actionClear() const { return u"Effacer"_s; }
QString AppLocalizationsFr::actionClose() const { return labels().close; }
QString AppLocalizationsFr::actionConnect() const { return u"Connecter"_s; }
// The field is deleteLabel because delete is a reserved word in C++ and cannot name a member.
QString AppLocalizationsFr::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsFr::actionDeny() const { return u"Refuser"_s; }
// Tout désélectionner is a literal here, while its counterpart actionSelectAll reads the toolkit
// labels. The two halves of that pair are therefore edited in different places.
QString AppLocalizationsFr::actionDeselectAll() const { return u"Tout désélectionner"_s; }
QString AppLocalizationsFr::actionFiles() const { return u"Fichiers"_s; }
QString AppLocalizationsFr::actionFilesInstead() const { return u"Utiliser des fichiers"_s; }
QString AppLocalizationsFr::actionFolder() const { return u"Dossier"_s; }
QString AppLocalizationsFr::actionMoveSelected() const { return u"Déplacer la sélection"_s; }
QString AppLocalizationsFr::actionOk() const { return u"OK"_s; }
QString AppLocalizationsFr::actionOpenSettings() const { return u"Ouvrir les réglages"_s; }
QString AppLocalizationsFr::actionReset() const { return u"Réinitialiser"_s; }
QString AppLocalizationsFr::actionResume() const { return u"Reprendre"_s; }
QString AppLocalizationsFr::actionSave() const { return u"Enregistrer"_s; }
QString AppLocalizationsFr::actionScanNetwork() const { return u"Analyser ce réseau"_s; }
QString AppLocalizationsFr::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsFr::actionSelectFiles() const { return u"Sélectionner des fichiers"_s; }
QString AppLocalizationsFr::actionSelectFolder() const { return u"Sélectionner un dossier"_s; }
QString AppLocalizationsFr::actionSend() const { return u"Envoyer"_s; }
QString AppLocalizationsFr::actionTest() const { return u"Tester"_s; }
QString AppLocalizationsFr::actionTryAgain() const { return u"Réessayer"_s; }
// These texts use the typographic apostrophe ’ rather than the ASCII one. Keep it when editing so
// the French strings stay consistent with each other.
QString AppLocalizationsFr::androidBackgroundStopped() const {
    return u"Android ne garde plus Quaylet ouvert en arrière-plan : vous ne pourrez plus envoyer de fichiers à cet appareil tant que l’app n’aura pas été rouverte."_s;
}
QString AppLocalizationsFr::anyDeviceDownload() const {
    return u"Quaylet n’est pas encore sur l’autre appareil ? Téléchargez-le depuis celui-ci :"_s;
}
QString AppLocalizationsFr::anyDeviceLinux() const {
    return u"Toutes les grandes distributions Linux sont aussi prises en charge."_s;
}
QString AppLocalizationsFr::anyDeviceWorks() const {
    return u"Fonctionne avec tous les appareils et toutes les versions de système — iPhone, Android, Mac, Windows et Linux, anciens ou récents."_s;
}
QString AppLocalizationsFr::bleHint() const {
    return u"Ouvrez Quaylet sur l’appareil destinataire, réception activée. La détection Bluetooth démarre automatiquement."_s;
}
QString AppLocalizationsFr::bleScanning() const { return u"Recherche de destinataires à proximité"_s; }
QString AppLocalizationsFr::bleTitle() const { return u"Trouver des appareils Quaylet"_s; }
QString AppLocalizationsFr::bleUnavailable() const {
    return u"Le Bluetooth n’est pas disponible. Activez-le et autorisez Quaylet à y accéder."_s;
}
QString AppLocalizationsFr::bleWaiting() const {
    return u"Rien pour l’instant. Laissez Quaylet ouvert sur l’appareil destinataire et vérifiez que la réception y est activée. Le code QR de réception fonctionne toujours aussi."_s;
}
QString AppLocalizationsFr::chooseFileFirst() const { return u"Choisissez d’abord au moins un fichier."_s; }
// Each name in braces pairs with a key in the list passed beside it, here {device} with u"device",
// so renaming one side means renaming the other. The \n\n leaves a blank line between the request
// and the advice.
QString AppLocalizationsFr::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} souhaite se connecter à cet appareil.\n\nSi vous acceptez, il pourra vous envoyer des fichiers et vous pourrez lui en envoyer. N’acceptez qu’un appareil que vous reconnaissez.", {{u"device", device}});
}
QString AppLocalizationsFr::connectRequestTitle() const { return u"Demande de connexion"_s; }
QString AppLocalizationsFr::dateToday() const { return u"Aujourd’hui"_s; }
QString AppLocalizationsFr::dateYesterday() const { return u"Hier"_s; }
// This method does not translate the error. It only places the caller's text after the colon, so
// the error arrives in whatever language the caller produced it.
QString AppLocalizationsFr::deleteFailed(const QString &error) const {
    return formatMessage(u"Impossible de supprimer les fichiers : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::deleteReceivedMany() const {
    return u"Ces fichiers seront définitivement retirés des réceptions Quaylet."_s;
}
// The guillemets « » around {name} are part of the French text, so callers pass the bare file name
// without quotes.
QString AppLocalizationsFr::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"« {name} » sera définitivement retiré des réceptions Quaylet.", {{u"name", name}});
}
// The count both selects the form and is substituted for {count}. With 3, the other form reads
// Supprimer 3 fichiers reçus ?, keeping the French space before the question mark.
QString AppLocalizationsFr::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Supprimer {count} fichier reçu ?", .other = u"Supprimer {count} fichiers reçus ?"}, {{u"count", count}});
}
// The four names listed match the texts of other methods: À proximité is deviceNearbyText and
// Réseau is deviceNetworkText. If those labels change, this sentence has to change with them.
QString AppLocalizationsFr::deviceActionHelp() const {
    return u"Utilisez Scanner, À proximité, Réseau ou QR pour connecter un autre appareil."_s;
}
QString AppLocalizationsFr::deviceGettingReady() const {
    return u"Cet appareil est encore en cours de préparation. Réessayez dans un instant."_s;
}
QString AppLocalizationsFr::deviceNameHelper() const {
    return u"Affiché dans le code QR et lors de la détection Bluetooth."_s;
}
QString AppLocalizationsFr::deviceNameHint() const { return u"p. ex. MonTéléphone"_s; }
QString AppLocalizationsFr::deviceNameTitle() const { return u"Nom de l’appareil"_s; }
QString AppLocalizationsFr::deviceNameUpdated() const {
    return u"Nom de l’appareil mis à jour. Affichez un nouveau code QR pour le partager."_s;
}
QString AppLocalizationsFr::deviceNearbyText() const { return u"À proximité"_s; }
QString AppLocalizationsFr::deviceNearbyTooltip() const {
    return u"Trouver des appareils Quaylet à proximité via Bluetooth"_s;
}
QString AppLocalizationsFr::deviceNetworkText() const { return u"Réseau"_s; }
QString AppLocalizationsFr::deviceNetworkTooltip() const {
    return u"Rechercher des destinataires Quaylet sur ce réseau"_s;
}
QString AppLocalizationsFr::devicesTitle() const { return u"Appareils"_s; }
// The singular and plural differ in the verb and the participle as well as the noun (a été retiré
// versus ont été retirés). For that reason each form is a full sentence rather than a shared stem
// with a suffix.
QString AppLocalizationsFr::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"{count} appareil expiré a été retiré.", .other = u"{count} appareils expirés ont été retirés."}, {{u"count", count}});
}
QString AppLocalizationsFr::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"{count} fichier supprimé.", .other = u"{count} fichiers supprimés."}, {{u"count", count}});
}
QString AppLocalizationsFr::filterAll() const { return u"Tout"_s; }
QString AppLocalizationsFr::filterAudio() const { return u"Audio"_s; }
QString AppLocalizationsFr::filterDocs() const { return u"Documents"_s; }
// Album Quaylet matches the wording of photoNoneAlbumTitle, so the filter and its empty-state
// title name the same album.
QString AppLocalizationsFr::filterQuayletAlbum() const { return u"Album Quaylet"_s; }
QString AppLocalizationsFr::filterVideos() const { return u"Vidéos"_s; }
QString AppLocalizationsFr::folderEmpty() const { return u"Ce dossier ne contient aucun fichier à envoyer."_s; }
QString AppLocalizationsFr::folderFailed(const QString &error) const {
    return formatMessage(u"Impossible de lire ce dossier : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::folderPickTitle() const { return u"Choisir un dossier à envoyer"_s; }
QString AppLocalizationsFr::folderPickerFailed() const { return u"Impossible d’ouvrir le sélecteur de dossier."_s; }
// Two placeholders: count picks the form and is inserted, while folder is only inserted. With 12
// and Vacances, the other form reads Dossier « Vacances » prêt — 12 fichiers.
QString AppLocalizationsFr::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Dossier « {folder} » prêt — {count} fichier.", .other = u"Dossier « {folder} » prêt — {count} fichiers."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsFr::identityExpired() const {
    return u"L’identité de cet appareil a expiré. Scannez son nouveau code QR."_s;
}
QString AppLocalizationsFr::libraryMore() const {
    return u"Choisissez une autre catégorie pour voir le reste de votre photothèque."_s;
}
QString AppLocalizationsFr::mediaLabelPhoto() const { return u"Photo"_s; }
QString AppLocalizationsFr::mediaLabelVideo() const { return u"Vidéo"_s; }
QString AppLocalizationsFr::menuEditDeviceName() const { return u"Modifier le nom de l’appareil"_s; }
QString AppLocalizationsFr::menuGridView() const { return u"Vue en grille"_s; }
QString AppLocalizationsFr::menuListView() const { return u"Vue en liste"_s; }
QString AppLocalizationsFr::moveFailed(const QString &error) const {
    return formatMessage(u"Impossible de déplacer les fichiers : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::moveFailedTitle() const { return u"Certains fichiers n’ont pas pu être déplacés"_s; }
// Here count is the number of files that were already in the album, not the number moved. In the
// plural form, both the verb (étaient) and the subject change.
QString AppLocalizationsFr::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"{count} fichier était déjà dans l’album : rien n’a été enregistré en double.", .other = u"{count} fichiers étaient déjà dans l’album : rien n’a été enregistré en double."}, {{u"count", count}});
}
// Reçus in this text is the same word navReceived returns, so the summary points to the received
// tab by its displayed name.
QString AppLocalizationsFr::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"{count} fichier non multimédia conservé dans Reçus.", .other = u"{count} fichiers non multimédias conservés dans Reçus."}, {{u"count", count}});
}
QString AppLocalizationsFr::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"{count} fichier déplacé.", .other = u"{count} fichiers déplacés."}, {{u"count", count}});
}
QString AppLocalizationsFr::moveToFolder() const { return u"Déplacer vers un dossier"_s; }
QString AppLocalizationsFr::myFilesTitle() const { return u"Mes fichiers"_s; }
QString AppLocalizationsFr::navReceived() const { return u"Reçus"_s; }
// navSend and myFilesTitle both return Mes fichiers as separate literals. Editing one does not
// change the other.
QString AppLocalizationsFr::navSend() const { return u"Mes fichiers"_s; }
QString AppLocalizationsFr::navTransfers() const { return u"Transferts"_s; }
QString AppLocalizationsFr::networkAsked(const QString &device) const {
    return formatMessage(u"Demande de connexion envoyée à {device} — acceptez-la sur cet appareil.", {{u"device", device}});
}
QString AppLocalizationsFr::networkDevicesTitle() const { return u"Appareils sur ce réseau"_s; }
// Uses the verb analyser, like actionScanNetwork. networkNone, by contrast, covers the case where
// the scan ran but no device answered.
QString AppLocalizationsFr::networkFailed() const { return u"Impossible d’analyser ce réseau."_s; }
QString AppLocalizationsFr::networkLooking() const { return u"Recherche d’appareils Quaylet sur ce réseau…"_s; }
QString AppLocalizationsFr::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} n’a pas répondu.", {{u"device", device}});
}
QString AppLocalizationsFr::networkNone() const { return u"Aucun appareil Quaylet n’a répondu sur ce réseau."_s; }
QString AppLocalizationsFr::networkShort() const { return u"Ce réseau"_s; }
QString AppLocalizationsFr::noDevicesYet() const {
    return u"Aucun appareil connecté pour l’instant. Scannez un code QR ou trouvez un appareil à proximité."_s;
}
QString AppLocalizationsFr::openFolderFailed(const QString &error) const {
    return formatMessage(u"Impossible d’ouvrir le dossier : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::pairBody() const {
    return u"Choisissez deux appareils qui ne parviennent pas à se trouver. Cet appareil leur transmet les coordonnées l’un de l’autre : aucun des deux n’a besoin de sa propre caméra ni du Bluetooth."_s;
}
// The order of first and second in the sentence follows the order of the arguments. pairFailed
// below uses the same two keys.
QString AppLocalizationsFr::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} et {second} peuvent maintenant se voir.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsFr::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Impossible de joindre {first} ou {second}. Ouvrez Quaylet sur les deux et gardez-les sur ce réseau.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsFr::pairNotReady() const {
    return u"Cet appareil est encore en train de démarrer. Réessayez dans un instant."_s;
}
QString AppLocalizationsFr::pairTitle() const { return u"Connecter deux appareils"_s; }
// peerPinned names the device, while peerPinnedReady, a little further down, is a bare status with
// no argument.
QString AppLocalizationsFr::peerPinned(const QString &device) const {
    return formatMessage(u"{device} est prêt pour une connexion épinglée.", {{u"device", device}});
}
QString AppLocalizationsFr::peerCertificateChanged() const { return u"Certificat modifié — reconnectez-vous pour envoyer"_s; }
QString AppLocalizationsFr::peerPinnedReady() const { return u"Épinglé et prêt pour l’envoi"_s; }
QString AppLocalizationsFr::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} a été retiré.", {{u"device", device}});
}
QString AppLocalizationsFr::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} a répondu — épinglage vérifié.", {{u"device", device}});
}
QString AppLocalizationsFr::permissionPhotos() const { return u"Photos"_s; }
QString AppLocalizationsFr::photoAllow() const { return u"Autoriser l’accès aux photos"_s; }
QString AppLocalizationsFr::photoAskMessage() const {
    return u"Autorisez Quaylet à lire votre photothèque : vos photos et vidéos apparaîtront ici, prêtes à être envoyées. Rien ne quitte l’appareil tant que vous ne l’envoyez pas."_s;
}
QString AppLocalizationsFr::photoAskTitle() const { return u"Envoyer des photos depuis ce téléphone"_s; }
QString AppLocalizationsFr::photoChooseMore() const { return u"En choisir d’autres"_s; }
QString AppLocalizationsFr::photoLimited() const {
    return u"Seules les photos que vous avez partagées sont visibles."_s;
}
QString AppLocalizationsFr::photoNoneAlbumMessage() const {
    return u"Les photos et vidéos reçues par Quaylet sont rangées dans cet album, dans Photos ou dans la Galerie."_s;
}
QString AppLocalizationsFr::photoNoneAlbumTitle() const { return u"Rien dans l’album Quaylet pour l’instant"_s; }
QString AppLocalizationsFr::photoNoneFilterMessage() const {
    return u"Essayez un autre filtre, ou parcourez vos fichiers pour envoyer autre chose."_s;
}
QString AppLocalizationsFr::photoNoneMessage() const {
    return u"Cette photothèque est encore vide. Vous pouvez quand même parcourir vos fichiers pour en envoyer."_s;
}
QString AppLocalizationsFr::photoNonePhotos() const { return u"Aucune photo trouvée"_s; }
QString AppLocalizationsFr::photoNoneTitle() const { return u"Aucune photo ni vidéo trouvée"_s; }
QString AppLocalizationsFr::photoNoneVideos() const { return u"Aucune vidéo trouvée"_s; }
QString AppLocalizationsFr::photoOffMessage() const {
    return u"Quaylet n’a pas accès à votre photothèque. Activez l’accès aux photos dans les réglages, ou choisissez vos fichiers autrement."_s;
}
QString AppLocalizationsFr::photoOffTitle() const { return u"L’accès aux photos est désactivé"_s; }
QString AppLocalizationsFr::photoUnavailableDesk() const {
    return u"Cet ordinateur n’a pas de photothèque à lire. Sélectionnez plutôt les fichiers à envoyer."_s;
}
QString AppLocalizationsFr::photoUnavailableMessage() const {
    // Fichiers here refers to the label returned by actionFiles. photoUnavailableDesk covers the
    // desktop case with different wording.
    return u"Cette plateforme n’a pas de photothèque à lire. Utilisez Fichiers pour choisir quoi envoyer."_s;
}
QString AppLocalizationsFr::photoUnavailableTitle() const { return u"Photothèque indisponible ici"_s; }
QString AppLocalizationsFr::pickFailed(const QString &error) const {
    return formatMessage(u"Impossible d’ouvrir le sélecteur de fichiers : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::privacyTitle() const { return u"Confidentialité et avertissement"_s; }
// No plural choice is made here. With 42 the result is 42%, with the percent sign written straight
// after the number.
QString AppLocalizationsFr::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsFr::readyToConnect() const { return u"Prêt à se connecter"_s; }
QString AppLocalizationsFr::receiveCodeOff() const { return u"Activez la réception avant d’afficher ce code."_s; }
QString AppLocalizationsFr::receiveCodeScan() const { return u"Laissez l’autre appareil scanner ce code."_s; }
QString AppLocalizationsFr::receiveFailed(const QString &error) const {
    return formatMessage(u"Impossible de démarrer la réception : {error}", {{u"error", error}});
}
QString AppLocalizationsFr::receiveHint() const {
    return u"Scannez ce code depuis Quaylet sur l’autre appareil. Une app d’appareil photo ne peut l’afficher que sous forme de texte."_s;
}
QString AppLocalizationsFr::receiveTitle() const { return u"Recevoir des fichiers"_s; }
QString AppLocalizationsFr::receivedEmpty() const { return u"Rien pour l’instant"_s; }
QString AppLocalizationsFr::receivedEmptyHint() const {
    return u"Les fichiers que vous recevez arrivent ici, prêts à être transférés."_s;
}
// Uses formatMessage rather than plural, so one text ending in (s) covers every count, for example
// 1 sélectionné(s) and 7 sélectionné(s).
QString AppLocalizationsFr::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} sélectionné(s)", {{u"count", count}});
}
QString AppLocalizationsFr::receivedTitle() const { return u"Fichiers reçus"_s; }
QString AppLocalizationsFr::receivingOff() const { return u"Réception désactivée"_s; }
QString AppLocalizationsFr::receivingOffNote() const {
    return u"Réception désactivée. Cet appareil n’accepte plus de fichiers."_s;
}
QString AppLocalizationsFr::receivingOffQr() const {
    return u"Réception désactivée. Activez-la avant d’afficher votre code QR."_s;
}
QString AppLocalizationsFr::receivingOn() const { return u"Réception activée"_s; }
QString AppLocalizationsFr::receivingOnNote() const {
    return u"Réception activée. Cet appareil peut de nouveau accepter des fichiers."_s;
}
QString AppLocalizationsFr::receivingUnavailable() const {
    return u"La réception est indisponible pour le moment. Fermez les autres instances de Quaylet sur ce réseau, puis rouvrez l’app."_s;
}
QString AppLocalizationsFr::removeFromList() const { return u"Retirer de la liste"_s; }
// Not the same string as actionReset. This gives the full phrase for resetting the connection,
// while actionReset is the bare verb Réinitialiser.
QString AppLocalizationsFr::resetAction() const { return u"Réinitialiser la connexion"_s; }
QString AppLocalizationsFr::resetBody() const {
    // The body names the feature Connecter deux appareils, the same words pairTitle returns, so
    // renaming one calls for renaming the other. The \n\n separates the certificate paragraph from
    // the one about the device list.
    return u"Cet appareil reçoit un tout nouveau certificat. Les autres appareils ne peuvent plus savoir qu’il s’agit du même appareil : ils doivent donc s’associer de nouveau avec lui, en scannant le code de réception ou avec Connecter deux appareils.\n\nLa liste des appareils de cet appareil est également vidée : il ne restera que ce que vous associerez à partir de maintenant."_s;
}
QString AppLocalizationsFr::resetDone() const {
    return u"Connexion réinitialisée. Associez de nouveau les autres appareils pour envoyer ou recevoir."_s;
}
QString AppLocalizationsFr::resetFailed() const { return u"Impossible de réinitialiser la connexion. Réessayez."_s; }
QString AppLocalizationsFr::resetTitle() const { return u"Réinitialiser la connexion ?"_s; }
QString AppLocalizationsFr::resumeChooseFiles() const {
    return u"Choisissez de nouveau ces fichiers, puis envoyez-les pour reprendre."_s;
}
QString AppLocalizationsFr::resumePair() const { return u"Associez-vous de nouveau à cet appareil, puis envoyez."_s; }
QString AppLocalizationsFr::scanHint() const { return u"Centrez un code QR Quaylet dans le cadre"_s; }
QString AppLocalizationsFr::scanTitle() const { return u"Scanner un code Quaylet"_s; }
QString AppLocalizationsFr::selectADevice() const { return u"Sélectionnez un appareil"_s; }
QString AppLocalizationsFr::sendDeviceLabel() const { return u"Appareil"_s; }
// size is a string the caller has already formatted and is inserted as given, while count selects
// the form. With 2 and 3 Mo, the other form reads Envoyer 2 fichiers (3 Mo).
QString AppLocalizationsFr::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Envoyer {count} fichier ({size})", .other = u"Envoyer {count} fichiers ({size})"}, {{u"count", count}, {u"size", size}});
}
// Same two forms as sendFilesAction without the parenthesised size, for when no size is available
// to show.
QString AppLocalizationsFr::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Envoyer {count} fichier", .other = u"Envoyer {count} fichiers"}, {{u"count", count}});
}
QString AppLocalizationsFr::sendFindNearby() const { return u"Trouver un appareil Quaylet à proximité"_s; }
QString AppLocalizationsFr::sendNoDevices() const { return u"Aucun appareil Quaylet pour l’instant"_s; }
QString AppLocalizationsFr::sendNoFiles() const { return u"Aucun fichier prêt à envoyer."_s; }
QString AppLocalizationsFr::sendPopupHint() const {
    return u"Ouvrez Quaylet sur l’autre appareil, réception activée, puis trouvez-le à proximité, scannez son code ou cherchez-le sur ce réseau."_s;
}
QString AppLocalizationsFr::sendToDevice() const { return u"Envoyer à un appareil"_s; }
// Both the participle and the adjective agree with the count, partagé prêt versus partagés prêts,
// so each form is written out in full.
QString AppLocalizationsFr::sharedReady(quint64 count) const {
    return plural(count, {.one = u"{count} fichier partagé prêt à envoyer.", .other = u"{count} fichiers partagés prêts à envoyer."}, {{u"count", count}});
}
QString AppLocalizationsFr::showReceiveCode() const { return u"Afficher le code de réception"_s; }
QString AppLocalizationsFr::syncAdd() const { return u"Ajouter une synchro"_s; }
QString AppLocalizationsFr::syncDelete() const { return u"Supprimer la synchro"_s; }
QString AppLocalizationsFr::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} trouvé sur le réseau. Destination de la synchro mise à jour.", {{u"device", device}});
}
// The number of attempts is fixed in the text rather than passed in as an argument, so only device
// is substituted.
QString AppLocalizationsFr::syncRetryScan(const QString &device) const {
    return formatMessage(u"La synchro n’a pas pu joindre {device} après 5 tentatives. Analyse du réseau en cours.", {{u"device", device}});
}
// size is inserted with no plural choice, so the participle stays transférés whatever size the
// caller passes.
QString AppLocalizationsFr::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} transférés", {{u"size", size}});
}
QString AppLocalizationsFr::syncWholeMedia() const { return u"Toutes les Photos/Galerie"_s; }
// Ends with the single ellipsis character …, as networkLooking does, rather than three separate
// dots.
QString AppLocalizationsFr::testingConnection() const { return u"Test de la connexion…"_s; }
QString AppLocalizationsFr::thisDeviceQr() const { return u"Voici le code QR de cet appareil."_s; }
QString AppLocalizationsFr::tooltipDetailView() const { return u"Vue détaillée"_s; }
QString AppLocalizationsFr::tooltipOpenFolder() const { return u"Ouvrir le dossier"_s; }
// The last of the five methods that read the cached toolkit labels. All other texts in this class
// are literals.
QString AppLocalizationsFr::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsFr::tooltipThumbnailView() const { return u"Vue en miniatures"_s; }
// item and device are both inserted as given. The sentence order puts the item before the device,
// whatever order the caller thinks in.
QString AppLocalizationsFr::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Transfert terminé — {item} est sur {device}.", {{u"item", item}, {u"device", device}});
}
// Each method returns its QString by value, so a caller that edits the result leaves later calls
// unaffected.
QString AppLocalizationsFr::transfersEmpty() const { return u"Vos transferts terminés apparaîtront ici."_s; }

} // namespace quaylet
