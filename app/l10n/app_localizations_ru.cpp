/*
 * Supplies the Russian text for the application's message catalogue. The class registers itself
 * with the localization registry while the library loads, so no shared file has to name it. Most
 * messages return a fixed literal. A few reuse the shared Russian toolkit labels through a cached
 * lookup. Messages with arguments fill named placeholders through formatMessage, and count-driven
 * messages choose a grammatical form through plural. The only state in this file is that cached
 * labels reference, which is read-only after first use, so the methods have no required call
 * order.
 */
#include "app/l10n/app_localizations_ru.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Runs while the library's static objects are initialized, registering the factory for "ru". The
// flag is never read and exists only to force the call at load time. The anonymous namespace lets
// other language files reuse the same name without a link clash.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"ru", &createAppLocalizations<AppLocalizationsRu>);

// Looks up the Russian toolkit labels only once, on first call. The language makes the
// function-local static's initialization thread-safe, and it is only read after that. Keeping a
// reference requires the object returned by toolkitLabels to outlive every catalogue call.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"ru");
    return own;
}

} // namespace

// Moves the locale name into the base class; this file adds no per-instance state.
AppLocalizationsRu::AppLocalizationsRu(QString localeName) : AppLocalizations(std::move(localeName)) {}

// The _s literal from Qt::StringLiterals builds each QString from UTF-16 text at compile time, so
// there is no runtime conversion from another encoding.
QString AppLocalizationsRu::actionAccept() const { return u"Принять"_s; }
// Cancel, close, delete and select-all take their text from the shared toolkit labels, so they
// read the same wherever those labels are used. Note that close maps to dismiss and delete maps to
// deleteLabel.
QString AppLocalizationsRu::actionCancel() const { return labels().cancel; }
QString AppLocalizationsRu::actionChange() const { return u"Изменить"_s; }
QString AppLocalizationsRu::actionClear() const { return u"Очистить"_s; }
QString AppLocalizationsRu::actionClose() const { return labels().dismiss; }
QString AppLocalizationsRu::actionConnect() const { return u"Подключить"_s; }
QString AppLocalizationsRu::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsRu::actionDeny() const { return u"Отклонить"_s; }
QString AppLocalizationsRu::actionDeselectAll() const { return u"Снять выделение"_s; }
QString AppLocalizationsRu::actionFiles() const { return u"Файлы"_s; }
QString AppLocalizationsRu::actionFilesInstead() const { return u"Из файлов"_s; }
QString AppLocalizationsRu::actionFolder() const { return u"Папка"_s; }
QString AppLocalizationsRu::actionMoveSelected() const { return u"Переместить выбранное"_s; }
QString AppLocalizationsRu::actionOk() const { return u"ОК"_s; }
QString AppLocalizationsRu::actionOpenSettings() const { return u"Открыть настройки"_s; }
QString AppLocalizationsRu::actionReset() const { return u"Сбросить"_s; }
QString AppLocalizationsRu::actionResume() const { return u"Продолжить"_s; }
QString AppLocalizationsRu::actionSave() const { return u"Сохранить"_s; }
QString AppLocalizationsRu::actionScanNetwork() const { return u"Сканировать эту сеть"_s; }
QString AppLocalizationsRu::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsRu::actionSelectFiles() const { return u"Выбрать файлы"_s; }
QString AppLocalizationsRu::actionSelectFolder() const { return u"Выбрать папку"_s; }
QString AppLocalizationsRu::actionSend() const { return u"Отправить"_s; }
QString AppLocalizationsRu::actionTest() const { return u"Проверить"_s; }
QString AppLocalizationsRu::actionTryAgain() const { return u"Повторить"_s; }
// The platform name is fixed in the text, whereas device names elsewhere arrive as arguments.
QString AppLocalizationsRu::androidBackgroundStopped() const {
    return u"Android перестал держать Quaylet открытым в фоне, поэтому отправить что-либо на это устройство нельзя, пока вы снова не откроете приложение."_s;
}
// Ends with a colon and leads into content placed after it, so it reads as incomplete on its own.
QString AppLocalizationsRu::anyDeviceDownload() const {
    return u"На другом устройстве ещё нет Quaylet? Скачайте его там:"_s;
}
QString AppLocalizationsRu::anyDeviceLinux() const { return u"Подойдёт и любой популярный дистрибутив Linux."_s; }
QString AppLocalizationsRu::anyDeviceWorks() const {
    return u"Работает с любым устройством и любой версией ОС — iPhone, Android, Mac, Windows и Linux, старыми и новыми."_s;
}
QString AppLocalizationsRu::bleHint() const {
    return u"Откройте Quaylet на принимающем устройстве и включите приём. Поиск по Bluetooth начнётся автоматически."_s;
}
QString AppLocalizationsRu::bleScanning() const { return u"Поиск получателей поблизости"_s; }
QString AppLocalizationsRu::bleTitle() const { return u"Найти устройства Quaylet"_s; }
QString AppLocalizationsRu::bleUnavailable() const {
    return u"Bluetooth недоступен. Включите его и разрешите Quaylet доступ к Bluetooth."_s;
}
QString AppLocalizationsRu::bleWaiting() const {
    return u"Пока ничего. Не закрывайте Quaylet на принимающем устройстве и проверьте, что приём там включён. QR-код для приёма тоже всегда работает."_s;
}
QString AppLocalizationsRu::chooseFileFirst() const { return u"Сначала выберите хотя бы один файл."_s; }
// formatMessage replaces each {name} marker with the argument paired with that name, here {device}
// with the requesting device's name. The \n\n splits the body into two paragraphs, so whatever
// displays it must allow multi-line text.
QString AppLocalizationsRu::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} хочет подключиться к этому устройству.\n\nЕсли вы примете запрос, оно сможет отправлять сюда файлы, а вы — отправлять файлы ему. Принимайте только знакомые устройства.", {{u"device", device}});
}
QString AppLocalizationsRu::connectRequestTitle() const { return u"Запрос на подключение"_s; }
QString AppLocalizationsRu::dateToday() const { return u"Сегодня"_s; }
QString AppLocalizationsRu::dateYesterday() const { return u"Вчера"_s; }
// The error argument is inserted after the colon; this catalogue does not translate it.
QString AppLocalizationsRu::deleteFailed(const QString &error) const {
    return formatMessage(u"Не удалось удалить файлы: {error}", {{u"error", error}});
}
// The many-files body has no count. The count appears only in deleteReceivedTitle, and the
// one-file body names the file instead.
QString AppLocalizationsRu::deleteReceivedMany() const {
    return u"Эти файлы будут безвозвратно удалены из списка полученного в Quaylet."_s;
}
QString AppLocalizationsRu::deleteReceivedOne(const QString &name) const {
    // The name sits inside Russian guillemets, so callers pass it bare, without quotes of their
    // own.
    return formatMessage(u"«{name}» будет безвозвратно удалён из списка полученного в Quaylet.", {{u"name", name}});
}
// The fields are CLDR plural categories. In Russian, 1, 21 and 101 fall in one ("Удалить 21
// полученный файл?"); 2–4 and 22–24 fall in few; 0, 5–20 and 11–14 fall in many. In that standard,
// other covers fractions, which a quint64 count cannot be.
QString AppLocalizationsRu::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"Удалить {count} полученный файл?", .few = u"Удалить {count} полученных файла?", .many = u"Удалить {count} полученных файлов?", .other = u"Удалить {count} полученного файла?"}, {{u"count", count}});
}
// The quoted names must match the button texts: «Рядом» is deviceNearbyText and «Сеть» is
// deviceNetworkText. Renaming either button needs this sentence updated as well.
QString AppLocalizationsRu::deviceActionHelp() const {
    return u"Чтобы подключить другое устройство, используйте «Сканировать», «Рядом», «Сеть» или QR-код."_s;
}
QString AppLocalizationsRu::deviceGettingReady() const {
    return u"Это устройство ещё готовится. Повторите попытку чуть позже."_s;
}
QString AppLocalizationsRu::deviceNameHelper() const { return u"Показывается в QR-коде и при поиске по Bluetooth."_s; }
QString AppLocalizationsRu::deviceNameHint() const { return u"например, МойТелефон"_s; }
QString AppLocalizationsRu::deviceNameTitle() const { return u"Имя устройства"_s; }
QString AppLocalizationsRu::deviceNameUpdated() const {
    return u"Имя устройства обновлено. Покажите новый QR-код, чтобы поделиться им."_s;
}
QString AppLocalizationsRu::deviceNearbyText() const { return u"Рядом"_s; }
QString AppLocalizationsRu::deviceNearbyTooltip() const {
    return u"Найти устройства Quaylet поблизости по Bluetooth"_s;
}
QString AppLocalizationsRu::deviceNetworkText() const { return u"Сеть"_s; }
QString AppLocalizationsRu::deviceNetworkTooltip() const { return u"Найти получателей Quaylet в этой сети"_s; }
QString AppLocalizationsRu::devicesTitle() const { return u"Устройства"_s; }
// Uses the same four-way choice: 3 gives "Удалено 3 устройства", while 11 and 25 give "Удалено 11
// устройств" and "Удалено 25 устройств".
QString AppLocalizationsRu::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"Удалено {count} устройство с истёкшим сроком.", .few = u"Удалено {count} устройства с истёкшим сроком.", .many = u"Удалено {count} устройств с истёкшим сроком.", .other = u"Удалено {count} устройства с истёкшим сроком."}, {{u"count", count}});
}
// The verb follows the form as well as the noun. The one form uses masculine "Удалён" for 1 or 21,
// and the other forms use neuter "Удалено".
QString AppLocalizationsRu::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"Удалён {count} файл.", .few = u"Удалено {count} файла.", .many = u"Удалено {count} файлов.", .other = u"Удалено {count} файла."}, {{u"count", count}});
}
QString AppLocalizationsRu::filterAll() const { return u"Все"_s; }
QString AppLocalizationsRu::filterAudio() const { return u"Аудио"_s; }
QString AppLocalizationsRu::filterDocs() const { return u"Документы"_s; }
QString AppLocalizationsRu::filterQuayletAlbum() const { return u"Альбом Quaylet"_s; }
// filterVideos and mediaLabelVideo share the text "Видео" but remain separate keys, so either can
// change without the other.
QString AppLocalizationsRu::filterVideos() const { return u"Видео"_s; }
QString AppLocalizationsRu::folderEmpty() const { return u"В этой папке нет файлов для отправки."_s; }
QString AppLocalizationsRu::folderFailed(const QString &error) const {
    return formatMessage(u"Не удалось прочитать папку: {error}", {{u"error", error}});
}
QString AppLocalizationsRu::folderPickTitle() const { return u"Выберите папку для отправки"_s; }
QString AppLocalizationsRu::folderPickerFailed() const { return u"Не удалось открыть окно выбора папки."_s; }
// Only count chooses the form, and folder is inserted unchanged in every form. For example, count
// 5 with folder "Docs" gives "Папка «Docs» готова — 5 файлов".
QString AppLocalizationsRu::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"Папка «{folder}» готова — {count} файл.", .few = u"Папка «{folder}» готова — {count} файла.", .many = u"Папка «{folder}» готова — {count} файлов.", .other = u"Папка «{folder}» готова — {count} файла."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsRu::identityExpired() const {
    return u"Срок действия удостоверения этого устройства истёк. Отсканируйте его новый QR-код."_s;
}
QString AppLocalizationsRu::libraryMore() const {
    return u"Выберите другую категорию, чтобы увидеть остальную медиатеку."_s;
}
QString AppLocalizationsRu::mediaLabelPhoto() const { return u"Фото"_s; }
QString AppLocalizationsRu::mediaLabelVideo() const { return u"Видео"_s; }
QString AppLocalizationsRu::menuEditDeviceName() const { return u"Изменить имя устройства"_s; }
QString AppLocalizationsRu::menuGridView() const { return u"Сетка"_s; }
QString AppLocalizationsRu::menuListView() const { return u"Список"_s; }
// The error detail goes into this body text, while moveFailedTitle stays fixed.
QString AppLocalizationsRu::moveFailed(const QString &error) const {
    return formatMessage(u"Не удалось переместить файлы: {error}", {{u"error", error}});
}
QString AppLocalizationsRu::moveFailedTitle() const { return u"Некоторые файлы не удалось переместить"_s; }
// Verb agreement also follows count: one uses singular "был", and the other forms use plural
// "были".
QString AppLocalizationsRu::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"{count} файл уже был в альбоме, поэтому ничего не сохранено дважды.", .few = u"{count} файла уже были в альбоме, поэтому ничего не сохранено дважды.", .many = u"{count} файлов уже были в альбоме, поэтому ничего не сохранено дважды.", .other = u"{count} файла уже были в альбоме, поэтому ничего не сохранено дважды."}, {{u"count", count}});
}
// «Полученных» is the received list, whose navigation label navReceived reads "Полученные", here
// declined to fit the sentence. Keep the two in step if either changes.
QString AppLocalizationsRu::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"{count} файл, не являющийся медиафайлом, оставлен в «Полученных».", .few = u"{count} файла, не являющихся медиафайлами, оставлены в «Полученных».", .many = u"{count} файлов, не являющихся медиафайлами, оставлены в «Полученных».", .other = u"{count} файла, не являющихся медиафайлами, оставлены в «Полученных»."}, {{u"count", count}});
}
// Masculine "Перемещён" for one and neuter "Перемещено" otherwise, as in filesDeleted.
QString AppLocalizationsRu::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"Перемещён {count} файл.", .few = u"Перемещено {count} файла.", .many = u"Перемещено {count} файлов.", .other = u"Перемещено {count} файла."}, {{u"count", count}});
}
QString AppLocalizationsRu::moveToFolder() const { return u"Переместить в папку"_s; }
QString AppLocalizationsRu::myFilesTitle() const { return u"Мои файлы"_s; }
QString AppLocalizationsRu::navReceived() const { return u"Полученные"_s; }
// Returns the same text as myFilesTitle, so the send tab and the my-files title carry one label.
QString AppLocalizationsRu::navSend() const { return u"Мои файлы"_s; }
QString AppLocalizationsRu::navTransfers() const { return u"Передачи"_s; }
// The name opens the sentence, so it is inserted as given without needing a case ending.
QString AppLocalizationsRu::networkAsked(const QString &device) const {
    return formatMessage(u"{device} получил запрос на подключение — подтвердите его там.", {{u"device", device}});
}
QString AppLocalizationsRu::networkDevicesTitle() const { return u"Устройства в этой сети"_s; }
QString AppLocalizationsRu::networkFailed() const { return u"Не удалось просканировать эту сеть."_s; }
// Ends in a single ellipsis character marking work in progress; testingConnection does the same.
QString AppLocalizationsRu::networkLooking() const { return u"Поиск устройств Quaylet в этой сети…"_s; }
QString AppLocalizationsRu::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} не ответил.", {{u"device", device}});
}
// networkNone means the scan finished with no replies, as distinct from networkFailed, where the
// scan itself could not be done.
QString AppLocalizationsRu::networkNone() const { return u"Ни одно устройство Quaylet в этой сети не ответило."_s; }
QString AppLocalizationsRu::networkShort() const { return u"Эта сеть"_s; }
QString AppLocalizationsRu::noDevicesYet() const {
    return u"Подключённых устройств пока нет. Отсканируйте QR-код или найдите устройство поблизости."_s;
}
QString AppLocalizationsRu::openFolderFailed(const QString &error) const {
    return formatMessage(u"Не удалось открыть папку: {error}", {{u"error", error}});
}
QString AppLocalizationsRu::pairBody() const {
    return u"Выберите два устройства, которые не могут найти друг друга. Они получат данные друг друга через это устройство, так что ни одному из них не нужны своя камера или Bluetooth."_s;
}
// first and second fill {first} and {second}; pairFailed uses the same two markers for the same
// pair.
QString AppLocalizationsRu::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"Теперь {first} и {second} видят друг друга.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsRu::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"Не удалось связаться с {first} или {second}. Откройте Quaylet на обоих и оставьте их в этой сети.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsRu::pairNotReady() const {
    return u"Это устройство ещё запускается. Повторите попытку чуть позже."_s;
}
QString AppLocalizationsRu::pairTitle() const { return u"Соединить два устройства"_s; }
QString AppLocalizationsRu::peerPinned(const QString &device) const {
    return formatMessage(u"{device} готов к защищённому подключению с закреплённым сертификатом.", {{u"device", device}});
}
// Short, argument-free status texts for a peer's certificate state, unlike peerPinned, which names
// the device.
QString AppLocalizationsRu::peerCertificateChanged() const { return u"Сертификат изменён — подключитесь заново"_s; }
QString AppLocalizationsRu::peerPinnedReady() const { return u"Сертификат закреплён, можно отправлять"_s; }
QString AppLocalizationsRu::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} удалён.", {{u"device", device}});
}
QString AppLocalizationsRu::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} ответил — сертификат подтверждён.", {{u"device", device}});
}
// Same text as mediaLabelPhoto, kept under its own key.
QString AppLocalizationsRu::permissionPhotos() const { return u"Фото"_s; }
QString AppLocalizationsRu::photoAllow() const { return u"Разрешить доступ к фото"_s; }
QString AppLocalizationsRu::photoAskMessage() const {
    return u"Разрешите Quaylet читать вашу медиатеку, и ваши фото и видео появятся здесь, готовые к отправке. Ничего не покидает устройство, пока вы сами это не отправите."_s;
}
QString AppLocalizationsRu::photoAskTitle() const { return u"Отправка фото с этого телефона"_s; }
QString AppLocalizationsRu::photoChooseMore() const { return u"Выбрать ещё"_s; }
QString AppLocalizationsRu::photoLimited() const { return u"Видны только фото, к которым вы открыли доступ."_s; }
QString AppLocalizationsRu::photoNoneAlbumMessage() const {
    // Quotes both «Фото» and «Галерее» to cover the system photo app's name on either platform;
    // syncWholeMedia names the same pair.
    return u"Фото и видео, полученные через Quaylet, сохраняются в этот альбом в «Фото» или «Галерее»."_s;
}
QString AppLocalizationsRu::photoNoneAlbumTitle() const { return u"В альбоме Quaylet пока пусто"_s; }
// This is one of three empty-state bodies: photoNoneMessage covers an empty library, this one a
// filter with no matches, and photoNoneAlbumMessage an empty album.
QString AppLocalizationsRu::photoNoneFilterMessage() const {
    return u"Попробуйте другой фильтр или выберите файлы, чтобы отправить что-то другое."_s;
}
QString AppLocalizationsRu::photoNoneMessage() const {
    return u"В этой медиатеке пока пусто. Вы всё равно можете выбрать файлы для отправки."_s;
}
QString AppLocalizationsRu::photoNonePhotos() const { return u"Фото не найдены"_s; }
QString AppLocalizationsRu::photoNoneTitle() const { return u"Фото и видео не найдены"_s; }
QString AppLocalizationsRu::photoNoneVideos() const { return u"Видео не найдены"_s; }
QString AppLocalizationsRu::photoOffMessage() const {
    return u"Quaylet не видит вашу медиатеку. Включите доступ к фото в настройках или выберите файлы другим способом."_s;
}
QString AppLocalizationsRu::photoOffTitle() const { return u"Доступ к фото выключен"_s; }
QString AppLocalizationsRu::photoUnavailableDesk() const {
    return u"На этом компьютере нет медиатеки. Вместо этого выберите файлы для отправки."_s;
}
// Shares photoUnavailableTitle with photoUnavailableDesk. Its quoted «Файлы» matches actionFiles
// and must stay in step with it.
QString AppLocalizationsRu::photoUnavailableMessage() const {
    return u"На этой платформе нет медиатеки. Выберите, что отправить, через «Файлы»."_s;
}
QString AppLocalizationsRu::photoUnavailableTitle() const { return u"Медиатека здесь недоступна"_s; }
QString AppLocalizationsRu::pickFailed(const QString &error) const {
    return formatMessage(u"Не удалось открыть окно выбора файлов: {error}", {{u"error", error}});
}
QString AppLocalizationsRu::privacyTitle() const { return u"Конфиденциальность и отказ от ответственности"_s; }
// The percent sign follows the number directly, so 42 gives "42%". How the number is formatted is
// left to formatMessage.
QString AppLocalizationsRu::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsRu::readyToConnect() const { return u"Готово к подключению"_s; }
QString AppLocalizationsRu::receiveCodeOff() const { return u"Включите приём, прежде чем показывать этот код."_s; }
QString AppLocalizationsRu::receiveCodeScan() const { return u"Дайте другому устройству отсканировать этот код."_s; }
QString AppLocalizationsRu::receiveFailed(const QString &error) const {
    return formatMessage(u"Не удалось начать приём: {error}", {{u"error", error}});
}
QString AppLocalizationsRu::receiveHint() const {
    return u"Отсканируйте этот код в Quaylet на другом устройстве. Приложение камеры покажет его только как текст."_s;
}
QString AppLocalizationsRu::receiveTitle() const { return u"Приём файлов"_s; }
QString AppLocalizationsRu::receivedEmpty() const { return u"Здесь пока ничего нет"_s; }
QString AppLocalizationsRu::receivedEmptyHint() const {
    return u"Полученные файлы появятся здесь, и их можно будет переслать дальше."_s;
}
// Both the participle and the noun follow the count: 1 gives "Выбран 1 элемент", 3 gives "Выбрано
// 3 элемента", and 7 gives "Выбрано 7 элементов".
QString AppLocalizationsRu::receivedSelected(quint64 count) const {
    return plural(count, {.one = u"Выбран {count} элемент", .few = u"Выбрано {count} элемента", .many = u"Выбрано {count} элементов", .other = u"Выбрано {count} элемента"}, {{u"count", count}});
}
QString AppLocalizationsRu::receivedTitle() const { return u"Полученные файлы"_s; }
QString AppLocalizationsRu::receivingOff() const { return u"Приём выключен"_s; }
QString AppLocalizationsRu::receivingOffNote() const {
    return u"Приём выключен. Это устройство больше не принимает файлы."_s;
}
QString AppLocalizationsRu::receivingOffQr() const {
    return u"Приём выключен. Включите его, прежде чем показывать QR-код."_s;
}
QString AppLocalizationsRu::receivingOn() const { return u"Приём включён"_s; }
QString AppLocalizationsRu::receivingOnNote() const {
    return u"Приём включён. Это устройство снова может принимать файлы."_s;
}
QString AppLocalizationsRu::receivingUnavailable() const {
    return u"Приём сейчас недоступен. Закройте другие копии Quaylet в этой сети и откройте приложение снова."_s;
}
QString AppLocalizationsRu::removeFromList() const { return u"Удалить из списка"_s; }
QString AppLocalizationsRu::resetAction() const { return u"Сбросить подключение"_s; }
QString AppLocalizationsRu::resetBody() const {
    // Two paragraphs split by \n\n. The quoted «Соединить два устройства» is the text of pairTitle
    // and must stay in step with it.
    return u"Это устройство получит совершенно новый сертификат. Другие устройства больше не смогут узнать в нём то же самое устройство, поэтому их придётся связать с ним заново — отсканировав код приёма или через «Соединить два устройства».\n\nСписок устройств на этом устройстве тоже будет очищен, и в нём останется только то, что вы свяжете с этого момента."_s;
}
QString AppLocalizationsRu::resetDone() const {
    return u"Подключение сброшено. Свяжите другие устройства заново, чтобы отправлять и получать файлы."_s;
}
QString AppLocalizationsRu::resetFailed() const { return u"Не удалось сбросить подключение. Повторите попытку."_s; }
QString AppLocalizationsRu::resetTitle() const { return u"Сбросить подключение?"_s; }
QString AppLocalizationsRu::resumeChooseFiles() const {
    return u"Выберите эти файлы снова, затем отправьте, чтобы продолжить."_s;
}
QString AppLocalizationsRu::resumePair() const { return u"Снова свяжитесь с этим устройством, затем отправьте."_s; }
QString AppLocalizationsRu::scanHint() const { return u"Поместите QR-код Quaylet в центр рамки"_s; }
QString AppLocalizationsRu::scanTitle() const { return u"Сканировать код Quaylet"_s; }
QString AppLocalizationsRu::selectADevice() const { return u"Выберите устройство"_s; }
QString AppLocalizationsRu::sendDeviceLabel() const { return u"Устройство"_s; }
// Only the one and other forms are given. The one form puts the count before a singular noun
// ("Отправить 21 файл (2 МБ)"). The other form moves the count after a colon ("Отправить файлы: 5
// (12 МБ)"), a wording whose noun does not change with the number. size is already formatted text.
QString AppLocalizationsRu::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"Отправить {count} файл ({size})", .other = u"Отправить файлы: {count} ({size})"}, {{u"count", count}, {u"size", size}});
}
// Has the same two forms as sendFilesAction without the size suffix, so edit the two together.
QString AppLocalizationsRu::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"Отправить {count} файл", .other = u"Отправить файлы: {count}"}, {{u"count", count}});
}
QString AppLocalizationsRu::sendFindNearby() const { return u"Найти устройство Quaylet поблизости"_s; }
QString AppLocalizationsRu::sendNoDevices() const { return u"Устройств Quaylet пока нет"_s; }
QString AppLocalizationsRu::sendNoFiles() const { return u"Нет файлов, готовых к отправке."_s; }
QString AppLocalizationsRu::sendPopupHint() const {
    return u"Откройте Quaylet на другом устройстве и включите приём, затем найдите его поблизости, отсканируйте его код или найдите его в этой сети."_s;
}
QString AppLocalizationsRu::sendToDevice() const { return u"Отправить на устройство"_s; }
// The one form agrees the adjective and verb in the singular ("готов"); the other forms use plural
// "готовы".
QString AppLocalizationsRu::sharedReady(quint64 count) const {
    return plural(count, {.one = u"{count} общий файл готов к отправке.", .few = u"{count} общих файла готовы к отправке.", .many = u"{count} общих файлов готовы к отправке.", .other = u"{count} общего файла готовы к отправке."}, {{u"count", count}});
}
QString AppLocalizationsRu::showReceiveCode() const { return u"Показать код приёма"_s; }
QString AppLocalizationsRu::syncAdd() const { return u"Добавить синхронизацию"_s; }
QString AppLocalizationsRu::syncDelete() const { return u"Удалить синхронизацию"_s; }
QString AppLocalizationsRu::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"{device} найден в сети. Цель синхронизации обновлена.", {{u"device", device}});
}
QString AppLocalizationsRu::syncRetryScan(const QString &device) const {
    // The number of attempts is written into the text rather than passed in, and the noun
    // "попыток" has the form that suits 5. A different limit would need different wording, not
    // just a new number.
    return formatMessage(u"Синхронизации не удалось связаться с {device} после 5 попыток. Сканирование сети.", {{u"device", device}});
}
// size arrives pre-formatted, so the caller supplies the units and digits; for example, "3 МБ"
// gives "Передано: 3 МБ".
QString AppLocalizationsRu::syncTransferred(const QString &size) const {
    return formatMessage(u"Передано: {size}", {{u"size", size}});
}
// A slash joins the two app names used in photoNoneAlbumMessage into one short label.
QString AppLocalizationsRu::syncWholeMedia() const { return u"Все «Фото»/«Галерея»"_s; }
QString AppLocalizationsRu::testingConnection() const { return u"Проверка подключения…"_s; }
QString AppLocalizationsRu::thisDeviceQr() const { return u"Это QR-код этого устройства."_s; }
QString AppLocalizationsRu::tooltipDetailView() const { return u"Подробный вид"_s; }
QString AppLocalizationsRu::tooltipOpenFolder() const { return u"Открыть папку"_s; }
QString AppLocalizationsRu::tooltipRefresh() const { return u"Обновить список"_s; }
QString AppLocalizationsRu::tooltipThumbnailView() const { return u"Миниатюры"_s; }
// The device name follows "на устройстве", so it is inserted as given without a case change, and
// item fills {item} unchanged.
QString AppLocalizationsRu::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"Передача завершена — {item} на устройстве {device}.", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsRu::transfersEmpty() const { return u"Здесь появятся ваши завершённые передачи."_s; }

} // namespace quaylet
