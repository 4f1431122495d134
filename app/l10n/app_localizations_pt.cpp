/*
 * Supplies the Portuguese texts of the message catalogue, one const QString-returning override per
 * message of AppLocalizations. Its registration constant gives the registry a factory under the
 * "pt" tag during static initialization. A lazily fetched set of toolkit labels for "pt" supplies
 * the cancel, close, deleteLabel, selectAll and refresh wording. Each count message passes both a
 * singular .one and a plural .other template to plural, because Portuguese nouns, adjectives and
 * verbs change with number. Other inserted values go through formatMessage and are matched by
 * placeholder name.
 */
#include "app/l10n/app_localizations_pt.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The tag here and the tag given to toolkitLabels below are separate literals, so changing the
// language tag means editing both. The bool is never read; it exists so that the registration call
// runs while this file's namespace-scope objects are initialized, before any code asks the
// registry for "pt".
[[maybe_unused]] const bool registered = registerAppLocalizations(u"pt", &createAppLocalizations<AppLocalizationsPt>);

// The reference is bound on first use through a function-local static, which the language
// initializes exactly once even under concurrent calls. Every later call returns the same object,
// so that object has to outlive all message calls that read a label field.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"pt");
    return own;
}

} // namespace

// Moves the by-value locale name into the base; these Portuguese texts are returned whatever name
// is passed.
AppLocalizationsPt::AppLocalizationsPt(QString localeName) : AppLocalizations(std::move(localeName)) {}

QString AppLocalizationsPt::actionAccept() const { return u"Aceitar"_s; }
// Cancel comes from the toolkit labels, so its wording is edited there rather than here.
QString AppLocalizationsPt::actionCancel() const { return labels().cancel; }
QString AppLocalizationsPt::actionChange() const { return u"Alterar"_s; }
QString AppLocalizationsPt::actionClear() const { return u"Limpar"_s; }
// Reads the toolkit's close field, whereas the Korean catalogue uses dismiss for the same message.
QString AppLocalizationsPt::actionClose() const { return labels().close; }
QString AppLocalizationsPt::actionConnect() const { return u"Conectar"_s; }
QString AppLocalizationsPt::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsPt::actionDeny() const { return u"Recusar"_s; }
QString AppLocalizationsPt::actionDeselectAll() const { return u"Desmarcar tudo"_s; }
QString AppLocalizationsPt::actionFiles() const { return u"Arquivos"_s; }
QString AppLocalizationsPt::actionFilesInstead() const { return u"Usar arquivos"_s; }
QString AppLocalizationsPt::actionFolder() const { return u"Pasta"_s; }
QString AppLocalizationsPt::actionMoveSelected() const { return u"Mover selecionados"_s; }
// OK is a plain literal here and is not taken from the toolkit labels.
QString AppLocalizationsPt::actionOk() const { return u"OK"_s; }
QString AppLocalizationsPt::actionOpenSettings() const { return u"Abrir Ajustes"_s; }
QString AppLocalizationsPt::actionReset() const { return u"Redefinir"_s; }
QString AppLocalizationsPt::actionResume() const { return u"Retomar"_s; }
QString AppLocalizationsPt::actionSave() const { return u"Salvar"_s; }
QString AppLocalizationsPt::actionScanNetwork() const { return u"Verificar esta rede"_s; }
// Taken from labels().selectAll, while actionDeselectAll above is a local literal, so the two
// wordings are maintained in different places.
QString AppLocalizationsPt::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsPt::actionSelectFiles() const { return u"Selecionar arquivo(s)"_s; }
QString AppLocalizationsPt::actionSelectFolder() const { return u"Selecionar pasta"_s; }
QString AppLocalizationsPt::actionSend() const { return u"Enviar"_s; }
QString AppLocalizationsPt::actionTest() const { return u"Testar"_s; }
QString AppLocalizationsPt::actionTryAgain() const { return u"Tentar novamente"_s; }
QString AppLocalizationsPt::androidBackgroundStopped() const {
    return u"O Android deixou de manter o Quaylet aberto em segundo plano, então não é possível enviar para este dispositivo até você abrir o app novamente."_s;
}
QString AppLocalizationsPt::anyDeviceDownload() const {
    return u"O outro dispositivo ainda não tem o Quaylet? Baixe-o nele:"_s;
}
QString AppLocalizationsPt::anyDeviceLinux() const {
    return u"Qualquer distribuição Linux conhecida também funciona."_s;
}
QString AppLocalizationsPt::anyDeviceWorks() const {
    return u"Funciona com qualquer dispositivo, em qualquer versão de sistema — iPhone, Android, Mac, Windows e Linux, antigos ou novos."_s;
}
QString AppLocalizationsPt::bleHint() const {
    return u"Abra o Quaylet no dispositivo que vai receber, com o recebimento ativado. A descoberta por Bluetooth começa automaticamente."_s;
}
QString AppLocalizationsPt::bleScanning() const { return u"Procurando receptores por perto"_s; }
QString AppLocalizationsPt::bleTitle() const { return u"Encontrar dispositivos Quaylet"_s; }
QString AppLocalizationsPt::bleUnavailable() const {
    return u"O Bluetooth não está disponível. Ative-o e permita que o Quaylet acesse o Bluetooth."_s;
}
QString AppLocalizationsPt::bleWaiting() const {
    return u"Nada ainda. Mantenha o Quaylet aberto no dispositivo que vai receber e verifique se o recebimento está ativado nele. O código QR de recebimento também sempre funciona."_s;
}
QString AppLocalizationsPt::chooseFileFirst() const { return u"Escolha pelo menos um arquivo primeiro."_s; }
// {device} is matched to the device argument by name. The \n\n splits the text into the request
// and a separate warning paragraph, which appears as two paragraphs only where newlines are
// rendered.
QString AppLocalizationsPt::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} quer se conectar a este dispositivo.\n\nSe você aceitar, ele poderá enviar arquivos para cá e você poderá enviar para ele. Aceite apenas dispositivos que você reconhece.", {{u"device", device}});
}
QString AppLocalizationsPt::connectRequestTitle() const { return u"Pedido de conexão"_s; }
QString AppLocalizationsPt::dateToday() const { return u"Hoje"_s; }
QString AppLocalizationsPt::dateYesterday() const { return u"Ontem"_s; }
QString AppLocalizationsPt::deleteFailed(const QString &error) const {
    return formatMessage(u"Não foi possível excluir os arquivos: {error}", {{u"error", error}});
}
// This body takes no arguments; the number of files appears only in deleteReceivedTitle.
QString AppLocalizationsPt::deleteReceivedMany() const {
    return u"Estes arquivos serão removidos permanentemente dos recebidos do Quaylet."_s;
}
QString AppLocalizationsPt::deleteReceivedOne(const QString &name) const {
    // The name is wrapped in typographic double quotes inside the template, so callers pass it
    // bare.
    return formatMessage(u"“{name}” será removido permanentemente dos recebidos do Quaylet.", {{u"name", name}});
}
// Both forms keep {count} and differ only in agreement (arquivo recebido against arquivos
// recebidos), so whichever form plural picks still shows the real number. count both fills the
// placeholder and drives the choice.
QString AppLocalizationsPt::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Excluir {count} arquivo recebido?", .other = u"Excluir {count} arquivos recebidos?"}, {{u"count", count}});
}
// Por perto and Rede repeat the texts of deviceNearbyText and deviceNetworkText as separate
// literals, so renaming either button leaves this sentence unchanged.
QString AppLocalizationsPt::deviceActionHelp() const {
    return u"Use Escanear, Por perto, Rede ou QR para conectar outro dispositivo."_s;
}
QString AppLocalizationsPt::deviceGettingReady() const {
    return u"Este dispositivo ainda está se preparando. Tente novamente em instantes."_s;
}
QString AppLocalizationsPt::deviceNameHelper() const { return u"Exibido no QR e na descoberta por Bluetooth."_s; }
QString AppLocalizationsPt::deviceNameHint() const { return u"ex.: MeuCelular"_s; }
QString AppLocalizationsPt::deviceNameTitle() const { return u"Nome do dispositivo"_s; }
QString AppLocalizationsPt::deviceNameUpdated() const {
    return u"Nome do dispositivo atualizado. Mostre um novo código QR para compartilhá-lo."_s;
}
QString AppLocalizationsPt::deviceNearbyText() const { return u"Por perto"_s; }
QString AppLocalizationsPt::deviceNearbyTooltip() const {
    return u"Encontrar dispositivos Quaylet por perto via Bluetooth"_s;
}
QString AppLocalizationsPt::deviceNetworkText() const { return u"Rede"_s; }
QString AppLocalizationsPt::deviceNetworkTooltip() const { return u"Procurar receptores Quaylet nesta rede"_s; }
QString AppLocalizationsPt::devicesTitle() const { return u"Dispositivos"_s; }
QString AppLocalizationsPt::expiredRemoved(quint64 count) const {
    // The verb changes with number too (foi removido against foram removidos), which a single
    // template with {count} could not cover.
    return plural(count, {.one = u"{count} dispositivo expirado foi removido.", .other = u"{count} dispositivos expirados foram removidos."}, {{u"count", count}});
}
QString AppLocalizationsPt::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"{count} arquivo excluído.", .other = u"{count} arquivos excluídos."}, {{u"count", count}});
}
QString AppLocalizationsPt::filterAll() const { return u"Todos"_s; }
QString AppLocalizationsPt::filterAudio() const { return u"Áudio"_s; }
QString AppLocalizationsPt::filterDocs() const { return u"Documentos"_s; }
QString AppLocalizationsPt::filterQuayletAlbum() const { return u"Álbum do Quaylet"_s; }
QString AppLocalizationsPt::filterVideos() const { return u"Vídeos"_s; }
QString AppLocalizationsPt::folderEmpty() const { return u"Essa pasta não tem arquivos para enviar."_s; }
QString AppLocalizationsPt::folderFailed(const QString &error) const {
    return formatMessage(u"Não foi possível ler essa pasta: {error}", {{u"error", error}});
}
QString AppLocalizationsPt::folderPickTitle() const { return u"Escolha uma pasta para enviar"_s; }
QString AppLocalizationsPt::folderPickerFailed() const { return u"Não foi possível abrir o seletor de pastas."_s; }
QString AppLocalizationsPt::folderReady(quint64 count, const QString &folder) const {
    // count picks the form and fills {count}, and folder fills {folder}. The text names the folder
    // first even though the list gives count first, because pairs are matched by name.
    return plural(count, {.one = u"Pasta “{folder}” pronta — {count} arquivo.", .other = u"Pasta “{folder}” pronta — {count} arquivos."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsPt::identityExpired() const {
    return u"A identidade deste dispositivo expirou. Escaneie o novo código QR dele."_s;
}
QString AppLocalizationsPt::libraryMore() const {
    return u"Escolha outra categoria para ver o restante da sua biblioteca."_s;
}
QString AppLocalizationsPt::mediaLabelPhoto() const { return u"Foto"_s; }
// mediaLabelVideo is singular while filterVideos above is plural. They are separate entries, so a
// media label and a filter can differ in number.
QString AppLocalizationsPt::mediaLabelVideo() const { return u"Vídeo"_s; }
QString AppLocalizationsPt::menuEditDeviceName() const { return u"Editar nome do dispositivo"_s; }
QString AppLocalizationsPt::menuGridView() const { return u"Visualização em grade"_s; }
QString AppLocalizationsPt::menuListView() const { return u"Visualização em lista"_s; }
QString AppLocalizationsPt::moveFailed(const QString &error) const {
    return formatMessage(u"Não foi possível mover os arquivos: {error}", {{u"error", error}});
}
QString AppLocalizationsPt::moveFailedTitle() const { return u"Alguns arquivos não puderam ser movidos"_s; }
QString AppLocalizationsPt::moveSummaryGallery(quint64 count) const {
    // Each form repeats the whole sentence because the verb estava/estavam and the adjective agree
    // with the count.
    return plural(count, {.one = u"{count} arquivo já estava no álbum, então nada foi salvo em dobro.", .other = u"{count} arquivos já estavam no álbum, então nada foi salvo em dobro."}, {{u"count", count}});
}
QString AppLocalizationsPt::moveSummaryKept(quint64 count) const {
    // Recebidos in this text repeats the navReceived label as its own literal.
    return plural(count, {.one = u"{count} arquivo que não é mídia foi mantido em Recebidos.", .other = u"{count} arquivos que não são mídia foram mantidos em Recebidos."}, {{u"count", count}});
}
QString AppLocalizationsPt::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"{count} arquivo movido.", .other = u"{count} arquivos movidos."}, {{u"count", count}});
}
QString AppLocalizationsPt::moveToFolder() const { return u"Mover para pasta"_s; }
QString AppLocalizationsPt::myFilesTitle() const { return u"Meus arquivos"_s; }
QString AppLocalizationsPt::navReceived() const { return u"Recebidos"_s; }
// Same text as myFilesTitle, but a separate entry, so the navigation label and the screen title
// can change independently.
QString AppLocalizationsPt::navSend() const { return u"Meus arquivos"_s; }
QString AppLocalizationsPt::navTransfers() const { return u"Transferências"_s; }
QString AppLocalizationsPt::networkAsked(const QString &device) const {
    return formatMessage(u"Pedimos a {device} para se conectar — aceite lá.", {{u"device", device}});
}
QString AppLocalizationsPt::networkDevicesTitle() const { return u"Dispositivos nesta rede"_s; }
QString AppLocalizationsPt::networkFailed() const { return u"Não foi possível verificar esta rede."_s; }
QString AppLocalizationsPt::networkLooking() const { return u"Procurando dispositivos Quaylet nesta rede…"_s; }
QString AppLocalizationsPt::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} não respondeu.", {{u"device", device}});
}
QString AppLocalizationsPt::networkNone() const { return u"Nenhum dispositivo Quaylet respondeu nesta rede."_s; }
QString AppLocalizationsPt::networkShort() const { return u"Esta rede"_s; }
QString AppLocalizationsPt::noDevicesYet() const {
    return u"Nenhum dispositivo conectado ainda. Escaneie um código QR ou encontre um dispositivo por perto."_s;
}
QString AppLocalizationsPt::openFolderFailed(const QString &error) const {
    return formatMessage(u"Não foi possível abrir a pasta: {error}", {{u"error", error}});
}
QString AppLocalizationsPt::pairBody() const {
    return u"Escolha dois dispositivos que não conseguem se encontrar. Eles recebem os dados um do outro por meio deste dispositivo, então nenhum deles precisa de câmera ou Bluetooth próprios."_s;
}
// Portuguese needs no particle variants around names, so both placeholders sit in a plain
// sentence. first and second are matched to {first} and {second} by name.
QString AppLocalizationsPt::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} e {second} agora conseguem se ver.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsPt::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Não foi possível alcançar {first} ou {second}. Abra o Quaylet nos dois e mantenha-os nesta rede.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsPt::pairNotReady() const {
    return u"Este dispositivo ainda está iniciando. Tente novamente em instantes."_s;
}
QString AppLocalizationsPt::pairTitle() const { return u"Conectar dois dispositivos"_s; }
QString AppLocalizationsPt::peerPinned(const QString &device) const {
    return formatMessage(u"{device} está pronto para uma conexão fixada.", {{u"device", device}});
}
// Defined after peerPinned although the message list orders them the other way. Matching is by
// name and parameters, so order here has no effect.
QString AppLocalizationsPt::peerCertificateChanged() const { return u"Certificado alterado — reconecte para enviar"_s; }
QString AppLocalizationsPt::peerPinnedReady() const { return u"Fixado e pronto para enviar"_s; }
QString AppLocalizationsPt::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} foi removido.", {{u"device", device}});
}
QString AppLocalizationsPt::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} respondeu — fixação verificada.", {{u"device", device}});
}
QString AppLocalizationsPt::permissionPhotos() const { return u"Fotos"_s; }
QString AppLocalizationsPt::photoAllow() const { return u"Permitir acesso às fotos"_s; }
QString AppLocalizationsPt::photoAskMessage() const {
    return u"Permita que o Quaylet leia sua biblioteca de fotos e suas fotos e vídeos aparecerão aqui, prontos para enviar. Nada sai do dispositivo até você enviar."_s;
}
QString AppLocalizationsPt::photoAskTitle() const { return u"Enviar fotos deste celular"_s; }
QString AppLocalizationsPt::photoChooseMore() const { return u"Escolher mais"_s; }
QString AppLocalizationsPt::photoLimited() const { return u"Só as fotos que você compartilhou estão visíveis."_s; }
QString AppLocalizationsPt::photoNoneAlbumMessage() const {
    return u"As fotos e os vídeos que o Quaylet recebe são guardados neste álbum em Fotos ou na Galeria."_s;
}
QString AppLocalizationsPt::photoNoneAlbumTitle() const { return u"Ainda não há nada no álbum do Quaylet"_s; }
QString AppLocalizationsPt::photoNoneFilterMessage() const {
    return u"Tente outro filtro ou procure arquivos para enviar outra coisa."_s;
}
QString AppLocalizationsPt::photoNoneMessage() const {
    return u"Ainda não há nada nesta biblioteca de fotos. Você ainda pode procurar arquivos para enviar."_s;
}
QString AppLocalizationsPt::photoNonePhotos() const { return u"Nenhuma foto encontrada"_s; }
QString AppLocalizationsPt::photoNoneTitle() const { return u"Nenhuma foto ou vídeo encontrado"_s; }
QString AppLocalizationsPt::photoNoneVideos() const { return u"Nenhum vídeo encontrado"_s; }
QString AppLocalizationsPt::photoOffMessage() const {
    // Ajustes here repeats the wording of actionOpenSettings as an independent literal.
    return u"O Quaylet não consegue ver sua biblioteca de fotos. Ative o acesso a Fotos nos Ajustes ou escolha os arquivos de outra forma."_s;
}
QString AppLocalizationsPt::photoOffTitle() const { return u"O acesso às fotos está desativado"_s; }
QString AppLocalizationsPt::photoUnavailableDesk() const {
    return u"Este computador não tem uma biblioteca de fotos para ler. Selecione os arquivos a enviar."_s;
}
// Arquivos refers to the actionFiles button by its text, which is copied rather than looked up.
QString AppLocalizationsPt::photoUnavailableMessage() const {
    return u"Esta plataforma não tem uma biblioteca de fotos para ler. Use Arquivos para escolher o que enviar."_s;
}
QString AppLocalizationsPt::photoUnavailableTitle() const {
    return u"A biblioteca de fotos não está disponível aqui"_s;
}
QString AppLocalizationsPt::pickFailed(const QString &error) const {
    return formatMessage(u"Não foi possível abrir o seletor de arquivos: {error}", {{u"error", error}});
}
QString AppLocalizationsPt::privacyTitle() const { return u"Privacidade e aviso legal"_s; }
// Same {percent}% template as the Korean file, but a separate copy: percent 7 yields 7%, and
// nothing here clamps values above 100.
QString AppLocalizationsPt::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsPt::readyToConnect() const { return u"Pronto para conectar"_s; }
QString AppLocalizationsPt::receiveCodeOff() const { return u"Ative o recebimento antes de mostrar este código."_s; }
QString AppLocalizationsPt::receiveCodeScan() const { return u"Deixe o outro dispositivo escanear este código."_s; }
QString AppLocalizationsPt::receiveFailed(const QString &error) const {
    return formatMessage(u"Não foi possível começar a receber: {error}", {{u"error", error}});
}
QString AppLocalizationsPt::receiveHint() const {
    return u"Escaneie este código de dentro do Quaylet no outro dispositivo. Um app de câmera só consegue mostrá-lo como texto."_s;
}
QString AppLocalizationsPt::receiveTitle() const { return u"Receber arquivos"_s; }
QString AppLocalizationsPt::receivedEmpty() const { return u"Nada aqui ainda"_s; }
QString AppLocalizationsPt::receivedEmptyHint() const {
    return u"Os arquivos que você recebe chegam aqui, prontos para serem encaminhados."_s;
}
QString AppLocalizationsPt::receivedSelected(quint64 count) const {
    // formatMessage chooses no form, so the (s) suffix stands in for agreement: count 1 reads 1
    // selecionado(s) and count 4 reads 4 selecionado(s).
    return formatMessage(u"{count} selecionado(s)", {{u"count", count}});
}
QString AppLocalizationsPt::receivedTitle() const { return u"Arquivos recebidos"_s; }
QString AppLocalizationsPt::receivingOff() const { return u"Recebimento desativado"_s; }
QString AppLocalizationsPt::receivingOffNote() const {
    return u"Recebimento desativado. Este dispositivo não está mais aceitando arquivos."_s;
}
// Gives nearly the same advice as receiveCodeOff, yet they are separate entries, so each must be
// edited on its own.
QString AppLocalizationsPt::receivingOffQr() const {
    return u"Recebimento desativado. Ative-o antes de mostrar seu código QR."_s;
}
QString AppLocalizationsPt::receivingOn() const { return u"Recebimento ativado"_s; }
QString AppLocalizationsPt::receivingOnNote() const {
    return u"Recebimento ativado. Este dispositivo pode aceitar arquivos novamente."_s;
}
QString AppLocalizationsPt::receivingUnavailable() const {
    return u"O recebimento não está disponível agora. Feche as outras cópias do Quaylet nesta rede e abra de novo."_s;
}
QString AppLocalizationsPt::removeFromList() const { return u"Remover da lista"_s; }
QString AppLocalizationsPt::resetAction() const { return u"Redefinir conexão"_s; }
QString AppLocalizationsPt::resetBody() const {
    // The text names the Conectar dois dispositivos screen with the same words as pairTitle. That
    // phrase is a copy, so a rename there needs an edit here. The \n\n starts the paragraph about
    // the cleared device list.
    return u"Este dispositivo recebe um certificado totalmente novo. Os outros dispositivos não conseguem mais saber que é o mesmo dispositivo, então precisam parear com ele de novo — escaneando o código de recebimento ou com Conectar dois dispositivos.\n\nA lista de dispositivos deste dispositivo também é apagada, então o que restar será tudo o que você parear daqui em diante."_s;
}
QString AppLocalizationsPt::resetDone() const {
    return u"Conexão redefinida. Pareie os outros dispositivos de novo para enviar ou receber."_s;
}
QString AppLocalizationsPt::resetFailed() const { return u"Não foi possível redefinir a conexão. Tente novamente."_s; }
QString AppLocalizationsPt::resetTitle() const { return u"Redefinir conexão?"_s; }
QString AppLocalizationsPt::resumeChooseFiles() const {
    return u"Escolha esses arquivos novamente e envie para retomar."_s;
}
QString AppLocalizationsPt::resumePair() const { return u"Pareie com esse dispositivo de novo e depois envie."_s; }
QString AppLocalizationsPt::scanHint() const { return u"Centralize um código QR do Quaylet no quadro"_s; }
QString AppLocalizationsPt::scanTitle() const { return u"Escanear código do Quaylet"_s; }
QString AppLocalizationsPt::selectADevice() const { return u"Selecione um dispositivo"_s; }
QString AppLocalizationsPt::sendDeviceLabel() const { return u"Dispositivo"_s; }
QString AppLocalizationsPt::sendFilesAction(quint64 count, const QString &size) const {
    // Here .one keeps {count} as well as {size}, unlike the Korean .one, which writes the digit.
    // With count 3 and size "2 MB", the .other form gives Enviar 3 arquivos (2 MB).
    return plural(count, {.one = u"Enviar {count} arquivo ({size})", .other = u"Enviar {count} arquivos ({size})"}, {{u"count", count}, {u"size", size}});
}
QString AppLocalizationsPt::sendFilesActionNoSize(quint64 count) const {
    // Uses the same forms as sendFilesAction without the size part.
    return plural(count, {.one = u"Enviar {count} arquivo", .other = u"Enviar {count} arquivos"}, {{u"count", count}});
}
QString AppLocalizationsPt::sendFindNearby() const { return u"Encontrar dispositivo Quaylet por perto"_s; }
QString AppLocalizationsPt::sendNoDevices() const { return u"Nenhum dispositivo Quaylet ainda"_s; }
QString AppLocalizationsPt::sendNoFiles() const { return u"Nenhum arquivo pronto para enviar."_s; }
QString AppLocalizationsPt::sendPopupHint() const {
    return u"Abra o Quaylet no outro dispositivo com o recebimento ativado e depois encontre-o por perto, escaneie o código dele ou procure-o nesta rede."_s;
}
QString AppLocalizationsPt::sendToDevice() const { return u"Enviar para um dispositivo"_s; }
QString AppLocalizationsPt::sharedReady(quint64 count) const {
    // Both noun and participle agree with the count (compartilhado pronto against compartilhados
    // prontos).
    return plural(count, {.one = u"{count} arquivo compartilhado pronto para enviar.", .other = u"{count} arquivos compartilhados prontos para enviar."}, {{u"count", count}});
}
QString AppLocalizationsPt::showReceiveCode() const { return u"Mostrar código de recebimento"_s; }
QString AppLocalizationsPt::syncAdd() const { return u"Adicionar sincronização"_s; }
QString AppLocalizationsPt::syncDelete() const { return u"Excluir sincronização"_s; }
QString AppLocalizationsPt::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} encontrado na rede. Destino da sincronização atualizado.", {{u"device", device}});
}
QString AppLocalizationsPt::syncRetryScan(const QString &device) const {
    // The number of attempts is written into the text, not passed in; only {device} is filled.
    return formatMessage(u"A sincronização não conseguiu alcançar {device} após 5 tentativas. Verificando a rede.", {{u"device", device}});
}
QString AppLocalizationsPt::syncTransferred(const QString &size) const {
    // transferidos stays plural whatever the size, and the caller supplies size as a finished
    // string.
    return formatMessage(u"{size} transferidos", {{u"size", size}});
}
QString AppLocalizationsPt::syncWholeMedia() const { return u"Fotos/Galeria inteira"_s; }
QString AppLocalizationsPt::testingConnection() const { return u"Testando a conexão…"_s; }
QString AppLocalizationsPt::thisDeviceQr() const { return u"Este é o código QR deste dispositivo."_s; }
QString AppLocalizationsPt::tooltipDetailView() const { return u"Visualização de detalhes"_s; }
QString AppLocalizationsPt::tooltipOpenFolder() const { return u"Abrir pasta"_s; }
// Refresh wording comes from the toolkit's refresh field, as in the Korean file.
QString AppLocalizationsPt::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsPt::tooltipThumbnailView() const { return u"Visualização em miniaturas"_s; }
QString AppLocalizationsPt::transferComplete(const QString &item, const QString &device) const {
    // Both placeholders are filled by name, and the sentence uses the singular está whatever item
    // holds.
    return formatMessage(u"Transferência concluída — {item} está em {device}.", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsPt::transfersEmpty() const { return u"Suas transferências concluídas aparecerão aqui."_s; }

} // namespace quaylet
