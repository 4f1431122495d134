/*
 * Supplies the Japanese text of the application's messages as const overrides of AppLocalizations
 * methods. Loading this file registers a factory for AppLocalizationsJa under the locale code "ja"
 * during static initialization. Most messages return a fixed literal. Those with arguments hand a
 * template with brace placeholders to formatMessage, and those with counts go through plural. A
 * few button labels are not written here but read from the toolkit's own "ja" labels, which are
 * looked up once and then reused for the life of the program.
 */
#include "app/l10n/app_localizations_ja.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// This namespace-scope initializer calls registerAppLocalizations during the dynamic
// initialization of this file, pairing the code "ja" with a pointer to the createAppLocalizations
// instantiation for this class. The bool only gives the call a place to run; nothing reads it,
// hence [[maybe_unused]].
[[maybe_unused]] const bool registered = registerAppLocalizations(u"ja", &createAppLocalizations<AppLocalizationsJa>);

// Returns the toolkit's label set for "ja". The function-local static is initialised only on the
// first call, and C++ makes that initialisation thread-safe, so the lookup by locale code happens
// once. It holds a reference, so the labels object stays owned by toolkitLabels and has to outlive
// every call made here.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"ja");
    return own;
}

} // namespace

// localeName is moved into the base class. The header defaults it to "ja"; a caller may pass
// another name, while the texts below stay Japanese.
AppLocalizationsJa::AppLocalizationsJa(QString localeName) : AppLocalizations(std::move(localeName)) {}

QString AppLocalizationsJa::actionAccept() const { return u"承認"_s; }
// Cancel, Close, Delete and Refresh (further down) are not literals here: they return the shared
// toolkit labels, so changing their wording means changing those labels. Close maps to the dismiss
// field and Delete to deleteLabel.
QString AppLocalizationsJa::actionCancel() const { return labels().cancel; }
QString AppLocalizationsJa::actionChange() const { return u"変更"_s; }
QString AppLocalizationsJa::actionClear() const { return u"クリア"_s; }
QString AppLocalizationsJa::actionClose() const { return labels().dismiss; }
QString AppLocalizationsJa::actionConnect() const { return u"接続"_s; }
QString AppLocalizationsJa::actionDelete() const { return labels().deleteLabel; }
QString AppLocalizationsJa::actionDeny() const { return u"拒否"_s; }
QString AppLocalizationsJa::actionDeselectAll() const { return u"すべての選択を解除"_s; }
QString AppLocalizationsJa::actionFiles() const { return u"ファイル"_s; }
QString AppLocalizationsJa::actionFilesInstead() const { return u"ファイルから選ぶ"_s; }
QString AppLocalizationsJa::actionFolder() const { return u"フォルダ"_s; }
QString AppLocalizationsJa::actionMoveSelected() const { return u"選択項目を移動"_s; }
QString AppLocalizationsJa::actionOk() const { return u"OK"_s; }
QString AppLocalizationsJa::actionOpenSettings() const { return u"設定を開く"_s; }
QString AppLocalizationsJa::actionReset() const { return u"リセット"_s; }
QString AppLocalizationsJa::actionResume() const { return u"再開"_s; }
QString AppLocalizationsJa::actionSave() const { return u"保存"_s; }
QString AppLocalizationsJa::actionScanNetwork() const { return u"このネットワークをスキャン"_s; }
QString AppLocalizationsJa::actionSelectAll() const { return u"すべて選択"_s; }
QString AppLocalizationsJa::actionSelectFiles() const { return u"ファイルを選択"_s; }
QString AppLocalizationsJa::actionSelectFolder() const { return u"フォルダを選択"_s; }
QString AppLocalizationsJa::actionSend() const { return u"送信"_s; }
QString AppLocalizationsJa::actionTest() const { return u"テスト"_s; }
QString AppLocalizationsJa::actionTryAgain() const { return u"再試行"_s; }
QString AppLocalizationsJa::androidBackgroundStopped() const {
    return u"Android が Quaylet のバックグラウンド動作を停止しました。アプリをもう一度開くまで、このデバイスには送信できません。"_s;
}
// The sentence ends with a full-width colon, leading into whatever the screen shows after this
// text.
QString AppLocalizationsJa::anyDeviceDownload() const { return u"相手のデバイスにまだ Quaylet がありませんか？ そちらでダウンロードしてください："_s; }
QString AppLocalizationsJa::anyDeviceLinux() const { return u"主要な Linux ディストリビューションでも動作します。"_s; }
QString AppLocalizationsJa::anyDeviceWorks() const {
    return u"iPhone、Android、Mac、Windows、Linux など、OS のバージョンや新旧を問わずどんなデバイスでも使えます。"_s;
}
QString AppLocalizationsJa::bleHint() const {
    return u"受信側のデバイスで Quaylet を開き、受信をオンにしてください。Bluetooth での検出は自動的に始まります。"_s;
}
QString AppLocalizationsJa::bleScanning() const { return u"近くの受信側を検索中"_s; }
QString AppLocalizationsJa::bleTitle() const { return u"Quaylet デバイスを探す"_s; }
QString AppLocalizationsJa::bleUnavailable() const {
    return u"Bluetooth を利用できません。Bluetooth をオンにして、Quaylet にアクセスを許可してください。"_s;
}
QString AppLocalizationsJa::bleWaiting() const {
    return u"まだ見つかりません。受信側のデバイスで Quaylet を開いたままにし、受信がオンになっているか確認してください。受信用 QR コードはいつでも使えます。"_s;
}
QString AppLocalizationsJa::chooseFileFirst() const { return u"先にファイルを 1 つ以上選んでください。"_s; }
// The template's {device} placeholder is paired with the device argument through the u"device"
// key, so keep the two spellings identical when editing. The \n\n splits the body into two
// paragraphs, the second asking the user to accept only devices they know.
QString AppLocalizationsJa::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} がこのデバイスへの接続を求めています。\n\n承認すると、相手からこのデバイスにファイルを送れるようになり、こちらからも相手に送れます。知っているデバイスだけを承認してください。", {{u"device", device}});
}
QString AppLocalizationsJa::connectRequestTitle() const { return u"接続リクエスト"_s; }
QString AppLocalizationsJa::dateToday() const { return u"今日"_s; }
QString AppLocalizationsJa::dateYesterday() const { return u"昨日"_s; }
// The full-width colon before {error} is the Japanese punctuation form; the other failure messages
// with an error argument use the same pattern.
QString AppLocalizationsJa::deleteFailed(const QString &error) const {
    return formatMessage(u"ファイルを削除できませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::deleteReceivedMany() const { return u"これらのファイルは Quaylet の受信履歴から完全に削除されます。"_s; }
// The file name is placed inside 「」, the Japanese quotation brackets, which this file also uses
// around folder and screen names.
QString AppLocalizationsJa::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"「{name}」は Quaylet の受信履歴から完全に削除されます。", {{u"name", name}});
}
// Japanese does not inflect nouns for number, so only the .other form is given and there is no
// .one text to pick. {count} receives the count argument and the counter 個 follows it. The other
// count messages in this file follow the same pattern.
QString AppLocalizationsJa::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.other = u"受信した {count} 個のファイルを削除しますか？"}, {{u"count", count}});
}
QString AppLocalizationsJa::deviceActionHelp() const { return u"スキャン、近く、ネットワーク、QR のいずれかで別のデバイスを接続します。"_s; }
QString AppLocalizationsJa::deviceGettingReady() const { return u"このデバイスはまだ準備中です。しばらくしてからもう一度お試しください。"_s; }
QString AppLocalizationsJa::deviceNameHelper() const { return u"QR コードと Bluetooth での検出時に表示されます。"_s; }
QString AppLocalizationsJa::deviceNameHint() const { return u"例：マイスマホ"_s; }
QString AppLocalizationsJa::deviceNameTitle() const { return u"デバイス名"_s; }
QString AppLocalizationsJa::deviceNameUpdated() const { return u"デバイス名を更新しました。共有するには新しい QR コードを表示してください。"_s; }
QString AppLocalizationsJa::deviceNearbyText() const { return u"近く"_s; }
QString AppLocalizationsJa::deviceNearbyTooltip() const { return u"Bluetooth で近くの Quaylet デバイスを探す"_s; }
QString AppLocalizationsJa::deviceNetworkText() const { return u"ネットワーク"_s; }
QString AppLocalizationsJa::deviceNetworkTooltip() const { return u"このネットワークで Quaylet の受信側をスキャン"_s; }
QString AppLocalizationsJa::devicesTitle() const { return u"デバイス"_s; }
// Devices are counted with 台 and files with 個, so keep the counter matching the noun if this
// message is reworded.
QString AppLocalizationsJa::expiredRemoved(quint64 count) const {
    return plural(count, {.other = u"期限切れのデバイスを {count} 台削除しました。"}, {{u"count", count}});
}
QString AppLocalizationsJa::filesDeleted(quint64 count) const {
    return plural(count, {.other = u"{count} 個のファイルを削除しました。"}, {{u"count", count}});
}
QString AppLocalizationsJa::filterAll() const { return u"すべて"_s; }
QString AppLocalizationsJa::filterAudio() const { return u"オーディオ"_s; }
QString AppLocalizationsJa::filterDocs() const { return u"ドキュメント"_s; }
QString AppLocalizationsJa::filterQuayletAlbum() const { return u"Quaylet アルバム"_s; }
QString AppLocalizationsJa::filterVideos() const { return u"動画"_s; }
QString AppLocalizationsJa::folderEmpty() const { return u"このフォルダには送信できるファイルがありません。"_s; }
QString AppLocalizationsJa::folderFailed(const QString &error) const {
    return formatMessage(u"フォルダを読み込めませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::folderPickTitle() const { return u"送信するフォルダを選択"_s; }
QString AppLocalizationsJa::folderPickerFailed() const { return u"フォルダ選択画面を開けませんでした。"_s; }
// Two placeholders share one argument list: {count} from the plural count and {folder} from the
// folder name. The folder goes in 「」 quotes and the file count in full-width parentheses after it.
QString AppLocalizationsJa::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.other = u"フォルダ「{folder}」の準備ができました（{count} 個のファイル）。"}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsJa::identityExpired() const { return u"このデバイスの ID の有効期限が切れました。新しい QR コードをスキャンしてください。"_s; }
QString AppLocalizationsJa::libraryMore() const { return u"ライブラリの残りを見るには、別のカテゴリを選んでください。"_s; }
QString AppLocalizationsJa::mediaLabelPhoto() const { return u"写真"_s; }
// Same text as filterVideos, and sendDeviceLabel repeats devicesTitle. These are separate methods,
// so each copy is edited on its own.
QString AppLocalizationsJa::mediaLabelVideo() const { return u"動画"_s; }
QString AppLocalizationsJa::menuEditDeviceName() const { return u"デバイス名を編集"_s; }
QString AppLocalizationsJa::menuGridView() const { return u"グリッド表示"_s; }
QString AppLocalizationsJa::menuListView() const { return u"リスト表示"_s; }
QString AppLocalizationsJa::moveFailed(const QString &error) const {
    return formatMessage(u"ファイルを移動できませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::moveFailedTitle() const { return u"一部のファイルを移動できませんでした"_s; }
QString AppLocalizationsJa::moveSummaryGallery(quint64 count) const {
    return plural(count, {.other = u"{count} 個はすでにアルバムにあったため、重複して保存していません。"}, {{u"count", count}});
}
QString AppLocalizationsJa::moveSummaryKept(quint64 count) const {
    return plural(count, {.other = u"メディア以外の {count} 個のファイルは「受信済み」に残しました。"}, {{u"count", count}});
}
QString AppLocalizationsJa::moveSummaryMoved(quint64 count) const {
    return plural(count, {.other = u"{count} 個のファイルを移動しました。"}, {{u"count", count}});
}
QString AppLocalizationsJa::moveToFolder() const { return u"フォルダに移動"_s; }
QString AppLocalizationsJa::myFilesTitle() const { return u"マイファイル"_s; }
QString AppLocalizationsJa::navReceived() const { return u"受信済み"_s; }
// Returns the same text as myFilesTitle, so the Send tab and the My Files screen show one label.
// Changing one method does not change the other.
QString AppLocalizationsJa::navSend() const { return u"マイファイル"_s; }
QString AppLocalizationsJa::navTransfers() const { return u"転送"_s; }
QString AppLocalizationsJa::networkAsked(const QString &device) const {
    return formatMessage(u"{device} に接続を依頼しました。相手側で承認してください。", {{u"device", device}});
}
QString AppLocalizationsJa::networkDevicesTitle() const { return u"このネットワーク上のデバイス"_s; }
QString AppLocalizationsJa::networkFailed() const { return u"このネットワークをスキャンできませんでした。"_s; }
QString AppLocalizationsJa::networkLooking() const { return u"このネットワークで Quaylet デバイスを検索しています…"_s; }
QString AppLocalizationsJa::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} から応答がありませんでした。", {{u"device", device}});
}
QString AppLocalizationsJa::networkNone() const { return u"このネットワークで応答した Quaylet デバイスはありません。"_s; }
QString AppLocalizationsJa::networkShort() const { return u"このネットワーク"_s; }
QString AppLocalizationsJa::noDevicesYet() const { return u"接続済みのデバイスはまだありません。QR コードをスキャンするか、近くのデバイスを探してください。"_s; }
QString AppLocalizationsJa::openFolderFailed(const QString &error) const {
    return formatMessage(u"フォルダを開けませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::pairBody() const {
    return u"互いを見つけられない 2 台のデバイスを選んでください。このデバイスを介して相互の情報が渡されるので、どちらにもカメラや Bluetooth は必要ありません。"_s;
}
// Both device names are placed by name through {first} and {second}, so the template, not the
// argument list, decides their order in the sentence.
QString AppLocalizationsJa::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} と {second} が互いを認識できるようになりました。", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsJa::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"{first} または {second} に接続できませんでした。両方で Quaylet を開き、このネットワークにつないだままにしてください。", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsJa::pairNotReady() const { return u"このデバイスはまだ起動中です。しばらくしてからもう一度お試しください。"_s; }
QString AppLocalizationsJa::pairTitle() const { return u"2 台のデバイスを接続"_s; }
QString AppLocalizationsJa::peerPinned(const QString &device) const {
    return formatMessage(u"{device} とのピン留め接続の準備ができました。", {{u"device", device}});
}
QString AppLocalizationsJa::peerCertificateChanged() const { return u"証明書が変更されました — 送信するには再接続してください"_s; }
QString AppLocalizationsJa::peerPinnedReady() const { return u"ピン留め済み・送信可能"_s; }
QString AppLocalizationsJa::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} を削除しました。", {{u"device", device}});
}
QString AppLocalizationsJa::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} から応答がありました。ピンを確認しました。", {{u"device", device}});
}
// Same text as mediaLabelPhoto, kept as a separate method.
QString AppLocalizationsJa::permissionPhotos() const { return u"写真"_s; }
QString AppLocalizationsJa::photoAllow() const { return u"写真へのアクセスを許可"_s; }
QString AppLocalizationsJa::photoAskMessage() const {
    return u"Quaylet に写真ライブラリの読み取りを許可すると、写真や動画がここに表示され、すぐに送信できます。送信するまで、何もデバイスの外に出ることはありません。"_s;
}
QString AppLocalizationsJa::photoAskTitle() const { return u"このスマートフォンから写真を送信"_s; }
QString AppLocalizationsJa::photoChooseMore() const { return u"さらに選択"_s; }
QString AppLocalizationsJa::photoLimited() const { return u"共有した写真だけが表示されています。"_s; }
QString AppLocalizationsJa::photoNoneAlbumMessage() const {
    return u"Quaylet で受信した写真や動画は、「写真」またはギャラリーのこのアルバムに保存されます。"_s;
}
QString AppLocalizationsJa::photoNoneAlbumTitle() const { return u"Quaylet アルバムにはまだ何もありません"_s; }
QString AppLocalizationsJa::photoNoneFilterMessage() const { return u"別のフィルタを試すか、ファイルを参照して別のものを送信してください。"_s; }
QString AppLocalizationsJa::photoNoneMessage() const { return u"この写真ライブラリにはまだ何もありません。ファイルを参照して送信することはできます。"_s; }
QString AppLocalizationsJa::photoNonePhotos() const { return u"写真が見つかりません"_s; }
QString AppLocalizationsJa::photoNoneTitle() const { return u"写真や動画が見つかりません"_s; }
QString AppLocalizationsJa::photoNoneVideos() const { return u"動画が見つかりません"_s; }
QString AppLocalizationsJa::photoOffMessage() const {
    return u"Quaylet から写真ライブラリにアクセスできません。設定で写真へのアクセスをオンにするか、別の方法でファイルを選んでください。"_s;
}
QString AppLocalizationsJa::photoOffTitle() const { return u"写真へのアクセスがオフです"_s; }
QString AppLocalizationsJa::photoUnavailableDesk() const {
    return u"このコンピュータには読み取れる写真ライブラリがありません。代わりに送信するファイルを選択してください。"_s;
}
QString AppLocalizationsJa::photoUnavailableMessage() const {
    return u"このプラットフォームには読み取れる写真ライブラリがありません。「ファイル」から送信するものを選んでください。"_s;
}
QString AppLocalizationsJa::photoUnavailableTitle() const { return u"ここでは写真ライブラリを利用できません"_s; }
QString AppLocalizationsJa::pickFailed(const QString &error) const {
    return formatMessage(u"ファイル選択画面を開けませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::privacyTitle() const { return u"プライバシーと免責事項"_s; }
// The template is just the {percent} placeholder followed by a literal percent sign. A value of 42
// is passed under the key percent, and the % comes from the template itself.
QString AppLocalizationsJa::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsJa::readyToConnect() const { return u"接続の準備完了"_s; }
QString AppLocalizationsJa::receiveCodeOff() const { return u"このコードを表示する前に受信をオンにしてください。"_s; }
QString AppLocalizationsJa::receiveCodeScan() const { return u"相手のデバイスでこのコードをスキャンしてください。"_s; }
QString AppLocalizationsJa::receiveFailed(const QString &error) const {
    return formatMessage(u"受信を開始できませんでした：{error}", {{u"error", error}});
}
QString AppLocalizationsJa::receiveHint() const {
    return u"相手のデバイスの Quaylet アプリ内からこのコードをスキャンしてください。カメラアプリではテキストとしてしか表示されません。"_s;
}
QString AppLocalizationsJa::receiveTitle() const { return u"ファイルを受信"_s; }
QString AppLocalizationsJa::receivedEmpty() const { return u"まだ何もありません"_s; }
QString AppLocalizationsJa::receivedEmptyHint() const { return u"受信したファイルはここに表示され、そのまま転送できます。"_s; }
// Unlike the other count messages, this one uses formatMessage rather than plural, so every count
// gets the same form. The counter is 件, used for selected items.
QString AppLocalizationsJa::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} 件選択中", {{u"count", count}});
}
QString AppLocalizationsJa::receivedTitle() const { return u"受信したファイル"_s; }
QString AppLocalizationsJa::receivingOff() const { return u"受信はオフです"_s; }
QString AppLocalizationsJa::receivingOffNote() const { return u"受信がオフになりました。このデバイスはファイルを受け付けなくなります。"_s; }
QString AppLocalizationsJa::receivingOffQr() const { return u"受信はオフです。QR コードを表示する前にオンにしてください。"_s; }
QString AppLocalizationsJa::receivingOn() const { return u"受信はオンです"_s; }
QString AppLocalizationsJa::receivingOnNote() const { return u"受信がオンになりました。このデバイスは再びファイルを受け付けます。"_s; }
QString AppLocalizationsJa::receivingUnavailable() const {
    return u"現在、受信を利用できません。このネットワーク上の他の Quaylet を閉じてから、もう一度開いてください。"_s;
}
QString AppLocalizationsJa::removeFromList() const { return u"リストから削除"_s; }
QString AppLocalizationsJa::resetAction() const { return u"接続をリセット"_s; }
QString AppLocalizationsJa::resetBody() const {
    // The \n\n separates the warning about the new certificate from the note that this device's
    // own device list is cleared as well.
    return u"このデバイスに新しい証明書が発行されます。他のデバイスからは同じデバイスだと判別できなくなるため、受信用コードをスキャンするか「2 台のデバイスを接続」を使って、もう一度ペアリングする必要があります。\n\nこのデバイスのデバイスリストも消去されるため、残るのはこれからペアリングするデバイスだけです。"_s;
}
QString AppLocalizationsJa::resetDone() const { return u"接続をリセットしました。送受信するには他のデバイスをもう一度ペアリングしてください。"_s; }
QString AppLocalizationsJa::resetFailed() const { return u"接続をリセットできませんでした。もう一度お試しください。"_s; }
QString AppLocalizationsJa::resetTitle() const { return u"接続をリセットしますか？"_s; }
QString AppLocalizationsJa::resumeChooseFiles() const { return u"それらのファイルをもう一度選んでから送信すると再開します。"_s; }
QString AppLocalizationsJa::resumePair() const { return u"そのデバイスともう一度ペアリングしてから送信してください。"_s; }
QString AppLocalizationsJa::scanHint() const { return u"Quaylet の QR コードを枠の中央に合わせてください"_s; }
QString AppLocalizationsJa::scanTitle() const { return u"Quaylet コードをスキャン"_s; }
QString AppLocalizationsJa::selectADevice() const { return u"デバイスを選択"_s; }
QString AppLocalizationsJa::sendDeviceLabel() const { return u"デバイス"_s; }
// These are the only messages here with a .one form. That entry writes a literal 1 instead of
// {count}, so it reads correctly only for a count of one. {size} appears in both forms and takes
// the size as a ready-made string.
QString AppLocalizationsJa::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"1 個のファイルを送信（{size}）", .other = u"{count} 個のファイルを送信（{size}）"}, {{u"count", count}, {u"size", size}});
}
// Same two forms as sendFilesAction, without the size; keep both methods in step when rewording.
QString AppLocalizationsJa::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"1 個のファイルを送信", .other = u"{count} 個のファイルを送信"}, {{u"count", count}});
}
QString AppLocalizationsJa::sendFindNearby() const { return u"近くの Quaylet デバイスを探す"_s; }
QString AppLocalizationsJa::sendNoDevices() const { return u"Quaylet デバイスはまだありません"_s; }
QString AppLocalizationsJa::sendNoFiles() const { return u"送信できるファイルがありません。"_s; }
QString AppLocalizationsJa::sendPopupHint() const {
    return u"相手のデバイスで Quaylet を開いて受信をオンにしてから、近くで探すか、コードをスキャンするか、このネットワーク上で探してください。"_s;
}
QString AppLocalizationsJa::sendToDevice() const { return u"デバイスに送信"_s; }
QString AppLocalizationsJa::sharedReady(quint64 count) const {
    return plural(count, {.other = u"共有された {count} 個のファイルを送信できます。"}, {{u"count", count}});
}
QString AppLocalizationsJa::showReceiveCode() const { return u"受信用コードを表示"_s; }
QString AppLocalizationsJa::syncAdd() const { return u"同期を追加"_s; }
QString AppLocalizationsJa::syncDelete() const { return u"同期を削除"_s; }
QString AppLocalizationsJa::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"ネットワーク上で {device} が見つかりました。同期先を更新しました。", {{u"device", device}});
}
QString AppLocalizationsJa::syncRetryScan(const QString &device) const {
    // The 5 is part of the literal rather than an argument, so the text does not change with any
    // other number of attempts.
    return formatMessage(u"同期で 5 回試しましたが {device} に接続できませんでした。ネットワークをスキャンしています。", {{u"device", device}});
}
// {size} receives a string, so the number formatting and units come from the caller.
QString AppLocalizationsJa::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} 転送済み", {{u"size", size}});
}
QString AppLocalizationsJa::syncWholeMedia() const { return u"写真／ギャラリー全体"_s; }
QString AppLocalizationsJa::testingConnection() const { return u"接続をテストしています…"_s; }
QString AppLocalizationsJa::thisDeviceQr() const { return u"これはこのデバイスの QR コードです。"_s; }
QString AppLocalizationsJa::tooltipDetailView() const { return u"詳細表示"_s; }
QString AppLocalizationsJa::tooltipOpenFolder() const { return u"フォルダを開く"_s; }
// Read from the toolkit labels, like Cancel above, rather than written as a literal.
QString AppLocalizationsJa::tooltipRefresh() const { return labels().refresh; }
QString AppLocalizationsJa::tooltipThumbnailView() const { return u"サムネイル表示"_s; }
// {item} and {device} are both placed by name. The sentence reports that the transfer finished and
// the item is now on that device.
QString AppLocalizationsJa::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"転送が完了しました。{item} は {device} にあります。", {{u"item", item}, {u"device", device}});
}
QString AppLocalizationsJa::transfersEmpty() const { return u"完了した転送はここに表示されます。"_s; }

} // namespace quaylet
