/*
 * Supplies the Hindi text for the AppLocalizations messages as overrides of that base class. When
 * this translation unit is initialized, a registration in the anonymous namespace records a
 * factory under the code "hi". That lets the class be created by locale code without being named
 * elsewhere. Most messages return fixed literals. Three reuse the toolkit's own Hindi labels
 * through a cached lookup. The rest either fill named {placeholders} through formatMessage, or
 * pick a singular or plural template through plural and then fill it.
 */
#include "app/l10n/app_localizations_hi.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// This runs during static initialization of this translation unit. The bool is kept only so the
// call happens at all, and [[maybe_unused]] silences the warning about it never being read. The
// factory template is instantiated for AppLocalizationsHi, so the code u"hi" and this class are
// paired only here. Changing one without the other registers the wrong class or the wrong code.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"hi", &createAppLocalizations<AppLocalizationsHi>);

// The function-local static reference is bound once, on the first call; C++ makes that
// initialization thread-safe. Every later call returns the same binding, so actionCancel,
// actionClose and actionSelectAll never repeat the toolkitLabels lookup.
const ToolkitLabels &labels() {
    static const ToolkitLabels &own = toolkitLabels(u"hi");
    return own;
}

} // namespace

// Takes the locale name by value and moves it into the base class, so no second copy is made. This
// class sets no state of its own.
AppLocalizationsHi::AppLocalizationsHi(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Fixed messages use the _s literal from Qt::StringLiterals. It builds the QString straight from
// the UTF-16 literal, so the Devanagari text is kept exactly as written, with no runtime encoding
// conversion.
QString AppLocalizationsHi::actionAccept() const { return u"स्वीकार करें"_s; }
// Unlike its neighbours, this text comes from the toolkit labels, so it matches the Cancel text on
// the toolkit's own dialogs. To change it, change the toolkit table; editing this line to a
// literal would make the two drift apart.
QString AppLocalizationsHi::actionCancel() const { return labels().cancel; }
QString AppLocalizationsHi::actionChange() const { return u"बदलें"_s; }
QString AppLocalizationsHi::actionClear() const { return u"साफ़ करें"_s; }
// Also comes from the toolkit labels, for the same reason as actionCancel.
QString AppLocalizationsHi::actionClose() const { return labels().close; }
QString AppLocalizationsHi::actionConnect() const { return u"कनेक्ट करें"_s; }
QString AppLocalizationsHi::actionDelete() const { return u"हटाएं"_s; }
QString AppLocalizationsHi::actionDeny() const { return u"अस्वीकार करें"_s; }
// This is a literal, while its counterpart actionSelectAll comes from the toolkit labels. Keep the
// two wordings consistent by hand.
QString AppLocalizationsHi::actionDeselectAll() const { return u"सभी का चयन हटाएं"_s; }
QString AppLocalizationsHi::actionFiles() const { return u"फ़ाइलें"_s; }
QString AppLocalizationsHi::actionFilesInstead() const { return u"फ़ाइलें इस्तेमाल करें"_s; }
QString AppLocalizationsHi::actionFolder() const { return u"फ़ोल्डर"_s; }
QString AppLocalizationsHi::actionMoveSelected() const { return u"चुने गए को ले जाएं"_s; }
QString AppLocalizationsHi::actionOk() const { return u"ठीक है"_s; }
QString AppLocalizationsHi::actionOpenSettings() const { return u"सेटिंग खोलें"_s; }
QString AppLocalizationsHi::actionReset() const { return u"रीसेट करें"_s; }
QString AppLocalizationsHi::actionResume() const { return u"फिर से शुरू करें"_s; }
QString AppLocalizationsHi::actionSave() const { return u"सहेजें"_s; }
QString AppLocalizationsHi::actionScanNetwork() const { return u"यह नेटवर्क स्कैन करें"_s; }
// Taken from the toolkit labels, unlike actionDeselectAll above, which is a fixed literal in this
// file.
QString AppLocalizationsHi::actionSelectAll() const { return labels().selectAll; }
QString AppLocalizationsHi::actionSelectFiles() const { return u"फ़ाइलें चुनें"_s; }
QString AppLocalizationsHi::actionSelectFolder() const { return u"फ़ोल्डर चुनें"_s; }
QString AppLocalizationsHi::actionSend() const { return u"भेजें"_s; }
QString AppLocalizationsHi::actionTest() const { return u"जांचें"_s; }
QString AppLocalizationsHi::actionTryAgain() const { return u"फिर से कोशिश करें"_s; }
// Names such as Android and Quaylet stay in Latin script inside the Hindi sentence, as they do in
// the other messages.
QString AppLocalizationsHi::androidBackgroundStopped() const {
    return u"Android ने Quaylet को बैकग्राउंड में खुला रखना बंद कर दिया है, इसलिए जब तक आप ऐप दोबारा नहीं खोलते, इस डिवाइस पर कुछ भी नहीं भेजा जा सकता।"_s;
}
QString AppLocalizationsHi::anyDeviceDownload() const {
    return u"दूसरे डिवाइस पर अभी Quaylet नहीं है? उसे वहां डाउनलोड करें:"_s;
}
QString AppLocalizationsHi::anyDeviceLinux() const { return u"कोई भी प्रमुख Linux डिस्ट्रीब्यूशन भी चलता है।"_s; }
QString AppLocalizationsHi::anyDeviceWorks() const {
    return u"किसी भी डिवाइस पर, किसी भी OS वर्शन पर चलता है — iPhone, Android, Mac, Windows और Linux, पुराना हो या नया।"_s;
}
QString AppLocalizationsHi::bleHint() const {
    return u"पाने वाले डिवाइस पर Quaylet खोलें और पाना चालू रखें। Bluetooth से खोज अपने आप शुरू हो जाती है।"_s;
}
QString AppLocalizationsHi::bleScanning() const { return u"आस-पास के पाने वाले डिवाइस खोजे जा रहे हैं"_s; }
QString AppLocalizationsHi::bleTitle() const { return u"Quaylet डिवाइस खोजें"_s; }
QString AppLocalizationsHi::bleUnavailable() const {
    return u"Bluetooth उपलब्ध नहीं है। इसे चालू करें और Quaylet को Bluetooth का ऐक्सेस दें।"_s;
}
QString AppLocalizationsHi::bleWaiting() const {
    // This message mentions the receiving QR code as a fallback. Keep it consistent with
    // receiveHint and showReceiveCode if that wording changes.
    return u"अभी तक कुछ नहीं मिला। पाने वाले डिवाइस पर Quaylet खुला रखें और देखें कि वहां पाना चालू है। पाने वाला QR कोड भी हमेशा काम करता है।"_s;
}
QString AppLocalizationsHi::chooseFileFirst() const { return u"पहले कम से कम एक फ़ाइल चुनें।"_s; }
// formatMessage replaces {device} with the argument passed under the key "device". The literal
// \n\n splits the prompt into two paragraphs. For example, for device "Office-PC" the text begins
// "Office-PC इस डिवाइस से कनेक्ट करना चाहता है।".
QString AppLocalizationsHi::connectRequestBody(const QString &device) const {
    return formatMessage(u"{device} इस डिवाइस से कनेक्ट करना चाहता है।\n\nअगर आप स्वीकार करते हैं, तो वह यहां फ़ाइलें भेज सकेगा और आप उसे फ़ाइलें भेज सकेंगे। सिर्फ़ उसी डिवाइस को स्वीकार करें जिसे आप पहचानते हैं।", {{u"device", device}});
}
QString AppLocalizationsHi::connectRequestTitle() const { return u"कनेक्शन का अनुरोध"_s; }
QString AppLocalizationsHi::dateToday() const { return u"आज"_s; }
QString AppLocalizationsHi::dateYesterday() const { return u"कल"_s; }
// The placeholder sits after the colon, so whatever error holds is shown unchanged at the end of
// the sentence.
QString AppLocalizationsHi::deleteFailed(const QString &error) const {
    return formatMessage(u"फ़ाइलें हटाई नहीं जा सकीं: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::deleteReceivedMany() const {
    return u"ये फ़ाइलें Quaylet में मिली फ़ाइलों की सूची से हमेशा के लिए हटा दी जाएंगी।"_s;
}
// The curly quotes are literal characters in the template, and the substituted name appears
// between them.
QString AppLocalizationsHi::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"“{name}” को Quaylet में मिली फ़ाइलों की सूची से हमेशा के लिए हटा दिया जाएगा।", {{u"name", name}});
}
// Count is passed twice: once to plural to choose between the .one and .other templates, and once
// as the {count} value. So the number shown always equals the number that chose the form. For
// example, a count of 3 takes the .other template and gives "3 मिली हुई फ़ाइलें हटाएं?".
QString AppLocalizationsHi::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.one = u"{count} मिली हुई फ़ाइल हटाएं?", .other = u"{count} मिली हुई फ़ाइलें हटाएं?"}, {{u"count", count}});
}
QString AppLocalizationsHi::deviceActionHelp() const {
    return u"दूसरा डिवाइस कनेक्ट करने के लिए स्कैन, आस-पास, नेटवर्क या QR का इस्तेमाल करें।"_s;
}
QString AppLocalizationsHi::deviceGettingReady() const {
    return u"यह डिवाइस अभी तैयार हो रहा है। थोड़ी देर में फिर से कोशिश करें।"_s;
}
QString AppLocalizationsHi::deviceNameHelper() const { return u"QR और Bluetooth खोज में दिखता है।"_s; }
QString AppLocalizationsHi::deviceNameHint() const { return u"जैसे, मेराफ़ोन"_s; }
QString AppLocalizationsHi::deviceNameTitle() const { return u"डिवाइस का नाम"_s; }
QString AppLocalizationsHi::deviceNameUpdated() const {
    return u"डिवाइस का नाम अपडेट हो गया। इसे शेयर करने के लिए नया QR कोड दिखाएं।"_s;
}
QString AppLocalizationsHi::deviceNearbyText() const { return u"आस-पास"_s; }
QString AppLocalizationsHi::deviceNearbyTooltip() const { return u"Bluetooth से आस-पास के Quaylet डिवाइस खोजें"_s; }
QString AppLocalizationsHi::deviceNetworkText() const { return u"नेटवर्क"_s; }
QString AppLocalizationsHi::deviceNetworkTooltip() const { return u"इस नेटवर्क पर Quaylet पाने वाले डिवाइस खोजें"_s; }
QString AppLocalizationsHi::devicesTitle() const { return u"डिवाइस"_s; }
// The two forms differ in more than the noun: the adjective and the verb agree with the number
// too. So each form is a whole sentence rather than a single swapped word.
QString AppLocalizationsHi::expiredRemoved(quint64 count) const {
    return plural(count, {.one = u"{count} पुराना पड़ चुका डिवाइस हटाया गया।", .other = u"{count} पुराने पड़ चुके डिवाइस हटाए गए।"}, {{u"count", count}});
}
// The verb ending changes with the form, so edit both templates together.
QString AppLocalizationsHi::filesDeleted(quint64 count) const {
    return plural(count, {.one = u"{count} फ़ाइल हटाई गई।", .other = u"{count} फ़ाइलें हटाई गईं।"}, {{u"count", count}});
}
QString AppLocalizationsHi::filterAll() const { return u"सभी"_s; }
QString AppLocalizationsHi::filterAudio() const { return u"ऑडियो"_s; }
QString AppLocalizationsHi::filterDocs() const { return u"दस्तावेज़"_s; }
QString AppLocalizationsHi::filterQuayletAlbum() const { return u"Quaylet एल्बम"_s; }
QString AppLocalizationsHi::filterVideos() const { return u"वीडियो"_s; }
QString AppLocalizationsHi::folderEmpty() const { return u"उस फ़ोल्डर में भेजने के लिए कोई फ़ाइल नहीं है।"_s; }
// Same pattern as deleteFailed: the caller's error text is appended after the colon.
QString AppLocalizationsHi::folderFailed(const QString &error) const {
    return formatMessage(u"वह फ़ोल्डर पढ़ा नहीं जा सका: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::folderPickTitle() const { return u"भेजने के लिए फ़ोल्डर चुनें"_s; }
QString AppLocalizationsHi::folderPickerFailed() const { return u"फ़ोल्डर चुनने वाला नहीं खुल सका।"_s; }
// Placeholders are matched by key, not by position. The sentence puts {folder} before {count} even
// though the argument list names count first. For example, count 1 with folder "Docs" gives
// "फ़ोल्डर “Docs” तैयार है — 1 फ़ाइल।".
QString AppLocalizationsHi::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.one = u"फ़ोल्डर “{folder}” तैयार है — {count} फ़ाइल।", .other = u"फ़ोल्डर “{folder}” तैयार है — {count} फ़ाइलें।"}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsHi::identityExpired() const {
    return u"इस डिवाइस की पहचान की अवधि खत्म हो गई है। इसका नया QR कोड स्कैन करें।"_s;
}
QString AppLocalizationsHi::libraryMore() const {
    return u"अपनी लाइब्रेरी का बाकी हिस्सा देखने के लिए कोई दूसरी श्रेणी चुनें।"_s;
}
// Same text as permissionPhotos. Change both if the label should stay identical.
QString AppLocalizationsHi::mediaLabelPhoto() const { return u"फ़ोटो"_s; }
// Same text as filterVideos.
QString AppLocalizationsHi::mediaLabelVideo() const { return u"वीडियो"_s; }
QString AppLocalizationsHi::menuEditDeviceName() const { return u"डिवाइस का नाम बदलें"_s; }
QString AppLocalizationsHi::menuGridView() const { return u"ग्रिड व्यू"_s; }
QString AppLocalizationsHi::menuListView() const { return u"सूची व्यू"_s; }
QString AppLocalizationsHi::moveFailed(const QString &error) const {
    return formatMessage(u"फ़ाइलें ले जाई नहीं जा सकीं: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::moveFailedTitle() const { return u"कुछ फ़ाइलें ले जाई नहीं जा सकीं"_s; }
// Both forms keep the same closing clause; only the subject and its verb agreement change with
// count.
QString AppLocalizationsHi::moveSummaryGallery(quint64 count) const {
    return plural(count, {.one = u"{count} फ़ाइल पहले से एल्बम में थी, इसलिए कुछ भी दो बार सहेजा नहीं गया।", .other = u"{count} फ़ाइलें पहले से एल्बम में थीं, इसलिए कुछ भी दो बार सहेजा नहीं गया।"}, {{u"count", count}});
}
QString AppLocalizationsHi::moveSummaryKept(quint64 count) const {
    return plural(count, {.one = u"मीडिया के अलावा {count} फ़ाइल “मिली हुई” में रखी गई।", .other = u"मीडिया के अलावा {count} फ़ाइलें “मिली हुई” में रखी गईं।"}, {{u"count", count}});
}
QString AppLocalizationsHi::moveSummaryMoved(quint64 count) const {
    return plural(count, {.one = u"{count} फ़ाइल ले जाई गई।", .other = u"{count} फ़ाइलें ले जाई गईं।"}, {{u"count", count}});
}
QString AppLocalizationsHi::moveToFolder() const { return u"फ़ोल्डर में ले जाएं"_s; }
// Returns the same text as navSend, so the tab and the page it opens share one title. Changing
// only one makes them differ.
QString AppLocalizationsHi::myFilesTitle() const { return u"मेरी फ़ाइलें"_s; }
QString AppLocalizationsHi::navReceived() const { return u"मिली हुई"_s; }
QString AppLocalizationsHi::navSend() const { return u"मेरी फ़ाइलें"_s; }
QString AppLocalizationsHi::navTransfers() const { return u"ट्रांसफ़र"_s; }
// The dash and the instruction after it are part of the template. Only {device} is substituted.
QString AppLocalizationsHi::networkAsked(const QString &device) const {
    return formatMessage(u"{device} से कनेक्ट करने को कहा गया — वहां स्वीकार करें।", {{u"device", device}});
}
QString AppLocalizationsHi::networkDevicesTitle() const { return u"इस नेटवर्क पर डिवाइस"_s; }
QString AppLocalizationsHi::networkFailed() const { return u"यह नेटवर्क स्कैन नहीं हो सका।"_s; }
QString AppLocalizationsHi::networkLooking() const { return u"इस नेटवर्क पर Quaylet डिवाइस खोजे जा रहे हैं…"_s; }
// A single placeholder. Any device text the caller passes appears unchanged at the start of the
// sentence.
QString AppLocalizationsHi::networkNoAnswer(const QString &device) const {
    return formatMessage(u"{device} ने जवाब नहीं दिया।", {{u"device", device}});
}
QString AppLocalizationsHi::networkNone() const { return u"इस नेटवर्क पर किसी भी Quaylet डिवाइस ने जवाब नहीं दिया।"_s; }
QString AppLocalizationsHi::networkShort() const { return u"यह नेटवर्क"_s; }
QString AppLocalizationsHi::noDevicesYet() const {
    return u"अभी तक कोई डिवाइस कनेक्ट नहीं है। QR कोड स्कैन करें या आस-पास कोई डिवाइस खोजें।"_s;
}
QString AppLocalizationsHi::openFolderFailed(const QString &error) const {
    return formatMessage(u"फ़ोल्डर नहीं खुल सका: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::pairBody() const {
    return u"ऐसे दो डिवाइस चुनें जो एक-दूसरे को नहीं ढूंढ पा रहे। उन्हें एक-दूसरे की जानकारी इस डिवाइस के ज़रिए मिलती है, इसलिए किसी को भी अपने कैमरे या Bluetooth की ज़रूरत नहीं होती।"_s;
}
// Two named placeholders, first and second. A translation can reorder them freely because
// substitution is by key.
QString AppLocalizationsHi::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"{first} और {second} अब एक-दूसरे को देख सकते हैं।", {{u"first", first}, {u"second", second}});
}
// Uses the same keys as pairDone, so callers pass identical arguments for the success and failure
// messages.
QString AppLocalizationsHi::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"{first} या {second} तक नहीं पहुंचा जा सका। दोनों पर Quaylet खोलें और उन्हें इसी नेटवर्क पर रखें।", {{u"first", first}, {u"second", second}});
}
// Similar to deviceGettingReady but with a different verb. They are separate messages, so editing
// one does not change the other.
QString AppLocalizationsHi::pairNotReady() const {
    return u"यह डिवाइस अभी शुरू हो रहा है। थोड़ी देर में फिर से कोशिश करें।"_s;
}
// The resetBody text quotes this title literally. Rename both together.
QString AppLocalizationsHi::pairTitle() const { return u"दो डिवाइस कनेक्ट करें"_s; }
// The pinned state is also named in peerPinnedReady and peerTestOk. Keep the term consistent
// across them.
QString AppLocalizationsHi::peerPinned(const QString &device) const {
    return formatMessage(u"{device} पिन किए गए कनेक्शन के लिए तैयार है।", {{u"device", device}});
}
QString AppLocalizationsHi::peerCertificateChanged() const { return u"प्रमाणपत्र बदल गया — भेजने के लिए फिर से कनेक्ट करें"_s; }
QString AppLocalizationsHi::peerPinnedReady() const { return u"पिन किया गया और भेजने के लिए तैयार"_s; }
QString AppLocalizationsHi::peerRemoved(const QString &device) const {
    return formatMessage(u"{device} हटा दिया गया।", {{u"device", device}});
}
QString AppLocalizationsHi::peerTestOk(const QString &device) const {
    return formatMessage(u"{device} ने जवाब दिया — पिन की पुष्टि हो गई।", {{u"device", device}});
}
// Same text as mediaLabelPhoto.
QString AppLocalizationsHi::permissionPhotos() const { return u"फ़ोटो"_s; }
QString AppLocalizationsHi::photoAllow() const { return u"फ़ोटो का ऐक्सेस दें"_s; }
QString AppLocalizationsHi::photoAskMessage() const {
    return u"Quaylet को अपनी फ़ोटो लाइब्रेरी पढ़ने दें, फिर आपकी फ़ोटो और वीडियो यहां भेजने के लिए तैयार दिखेंगे। जब तक आप न भेजें, कुछ भी डिवाइस से बाहर नहीं जाता।"_s;
}
QString AppLocalizationsHi::photoAskTitle() const { return u"इस फ़ोन से फ़ोटो भेजें"_s; }
QString AppLocalizationsHi::photoChooseMore() const { return u"और चुनें"_s; }
QString AppLocalizationsHi::photoLimited() const {
    return u"सिर्फ़ वही फ़ोटो दिख रही हैं जिन्हें आपने शेयर किया है।"_s;
}
QString AppLocalizationsHi::photoNoneAlbumMessage() const {
    return u"Quaylet को मिलने वाली फ़ोटो और वीडियो, फ़ोटो या गैलरी के इस एल्बम में रखे जाते हैं।"_s;
}
QString AppLocalizationsHi::photoNoneAlbumTitle() const { return u"Quaylet एल्बम में अभी कुछ नहीं है"_s; }
QString AppLocalizationsHi::photoNoneFilterMessage() const {
    return u"कोई दूसरा फ़िल्टर आज़माएं, या कुछ और भेजने के लिए फ़ाइलें ब्राउज़ करें।"_s;
}
QString AppLocalizationsHi::photoNoneMessage() const {
    return u"इस फ़ोटो लाइब्रेरी में अभी कुछ नहीं है। आप फिर भी भेजने के लिए फ़ाइलें ब्राउज़ कर सकते हैं।"_s;
}
QString AppLocalizationsHi::photoNonePhotos() const { return u"कोई फ़ोटो नहीं मिली"_s; }
QString AppLocalizationsHi::photoNoneTitle() const { return u"कोई फ़ोटो या वीडियो नहीं मिला"_s; }
QString AppLocalizationsHi::photoNoneVideos() const { return u"कोई वीडियो नहीं मिला"_s; }
QString AppLocalizationsHi::photoOffMessage() const {
    return u"Quaylet आपकी फ़ोटो लाइब्रेरी नहीं देख सकता। सेटिंग में फ़ोटो का ऐक्सेस चालू करें, या किसी और तरीके से फ़ाइलें चुनें।"_s;
}
QString AppLocalizationsHi::photoOffTitle() const { return u"फ़ोटो का ऐक्सेस बंद है"_s; }
// The desktop variant of photoUnavailableMessage; the two texts differ in wording, not only in the
// device noun.
QString AppLocalizationsHi::photoUnavailableDesk() const {
    return u"इस कंप्यूटर में पढ़ने के लिए कोई फ़ोटो लाइब्रेरी नहीं है। इसके बजाय भेजने के लिए फ़ाइलें चुनें।"_s;
}
QString AppLocalizationsHi::photoUnavailableMessage() const {
    return u"इस प्लैटफ़ॉर्म पर पढ़ने के लिए कोई फ़ोटो लाइब्रेरी नहीं है। क्या भेजना है, यह चुनने के लिए फ़ाइलें का इस्तेमाल करें।"_s;
}
QString AppLocalizationsHi::photoUnavailableTitle() const { return u"फ़ोटो लाइब्रेरी यहां उपलब्ध नहीं है"_s; }
QString AppLocalizationsHi::pickFailed(const QString &error) const {
    return formatMessage(u"फ़ाइल चुनने वाला नहीं खुल सका: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::privacyTitle() const { return u"निजता और अस्वीकरण"_s; }
// The template only appends a percent sign to the value. For example, percent 42 gives "42%".
// Nothing here limits the range, so any quint64 the caller passes is printed as given.
QString AppLocalizationsHi::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}%", {{u"percent", percent}});
}
QString AppLocalizationsHi::readyToConnect() const { return u"कनेक्ट करने के लिए तैयार"_s; }
QString AppLocalizationsHi::receiveCodeOff() const { return u"यह कोड दिखाने से पहले पाना चालू करें।"_s; }
QString AppLocalizationsHi::receiveCodeScan() const { return u"दूसरे डिवाइस से यह कोड स्कैन करवाएं।"_s; }
// Same error-suffix pattern as the other *Failed messages.
QString AppLocalizationsHi::receiveFailed(const QString &error) const {
    return formatMessage(u"पाना शुरू नहीं हो सका: {error}", {{u"error", error}});
}
QString AppLocalizationsHi::receiveHint() const {
    return u"दूसरे डिवाइस पर Quaylet के अंदर से यह कोड स्कैन करें। कैमरा ऐप इसे सिर्फ़ टेक्स्ट के रूप में दिखा सकता है।"_s;
}
QString AppLocalizationsHi::receiveTitle() const { return u"फ़ाइलें पाएं"_s; }
QString AppLocalizationsHi::receivedEmpty() const { return u"यहां अभी कुछ नहीं है"_s; }
QString AppLocalizationsHi::receivedEmptyHint() const {
    return u"आपको मिलने वाली फ़ाइलें यहां आती हैं, आगे भेजने के लिए तैयार।"_s;
}
// Uses formatMessage rather than plural, so one wording covers every count, including 0 and 1. For
// example, a count of 1 gives "1 चुने गए".
QString AppLocalizationsHi::receivedSelected(quint64 count) const {
    return formatMessage(u"{count} चुने गए", {{u"count", count}});
}
QString AppLocalizationsHi::receivedTitle() const { return u"मिली हुई फ़ाइलें"_s; }
QString AppLocalizationsHi::receivingOff() const { return u"पाना बंद है"_s; }
// Pairs with receivingOnNote. The two notes describe the opposite states and should stay parallel.
QString AppLocalizationsHi::receivingOffNote() const {
    return u"पाना बंद है। यह डिवाइस अब फ़ाइलें स्वीकार नहीं कर रहा।"_s;
}
// Repeats the condition in receiveCodeOff with a longer wording.
QString AppLocalizationsHi::receivingOffQr() const {
    return u"पाना बंद है। अपना QR कोड दिखाने से पहले इसे चालू करें।"_s;
}
QString AppLocalizationsHi::receivingOn() const { return u"पाना चालू है"_s; }
QString AppLocalizationsHi::receivingOnNote() const {
    return u"पाना चालू है। यह डिवाइस फिर से फ़ाइलें स्वीकार कर सकता है।"_s;
}
QString AppLocalizationsHi::receivingUnavailable() const {
    return u"अभी पाना उपलब्ध नहीं है। इस नेटवर्क पर Quaylet की दूसरी कॉपी बंद करें और फिर से खोलें।"_s;
}
QString AppLocalizationsHi::removeFromList() const { return u"सूची से हटाएं"_s; }
QString AppLocalizationsHi::resetAction() const { return u"कनेक्शन रीसेट करें"_s; }
// The literal \n\n separates the two paragraphs. The quoted “दो डिवाइस कनेक्ट करें” repeats
// pairTitle's text word for word, so it must change along with that title.
QString AppLocalizationsHi::resetBody() const {
    return u"इस डिवाइस को बिल्कुल नया सर्टिफ़िकेट मिलेगा। दूसरे डिवाइस अब यह नहीं पहचान पाएंगे कि यह वही डिवाइस है, इसलिए उन्हें इससे फिर से पेयर करना होगा — पाने वाला कोड स्कैन करके, या “दो डिवाइस कनेक्ट करें” से।\n\nइस डिवाइस की डिवाइस सूची भी साफ़ कर दी जाएगी, इसलिए इसमें सिर्फ़ वही रहेंगे जिन्हें आप अब से पेयर करेंगे।"_s;
}
QString AppLocalizationsHi::resetDone() const {
    return u"कनेक्शन रीसेट हो गया। भेजने या पाने के लिए दूसरे डिवाइस फिर से पेयर करें।"_s;
}
QString AppLocalizationsHi::resetFailed() const { return u"कनेक्शन रीसेट नहीं हो सका। फिर से कोशिश करें।"_s; }
QString AppLocalizationsHi::resetTitle() const { return u"कनेक्शन रीसेट करें?"_s; }
QString AppLocalizationsHi::resumeChooseFiles() const {
    return u"वे फ़ाइलें फिर से चुनें, फिर आगे बढ़ाने के लिए भेजें।"_s;
}
QString AppLocalizationsHi::resumePair() const { return u"उस डिवाइस से फिर से पेयर करें, फिर भेजें।"_s; }
QString AppLocalizationsHi::scanHint() const { return u"Quaylet QR कोड को फ़्रेम के बीच में रखें"_s; }
QString AppLocalizationsHi::scanTitle() const { return u"Quaylet कोड स्कैन करें"_s; }
QString AppLocalizationsHi::selectADevice() const { return u"कोई डिवाइस चुनें"_s; }
QString AppLocalizationsHi::sendDeviceLabel() const { return u"डिवाइस"_s; }
// Size arrives already formatted and is inserted inside the parentheses unchanged. For example,
// count 1 with size "2 MB" gives "1 फ़ाइल भेजें (2 MB)".
QString AppLocalizationsHi::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"{count} फ़ाइल भेजें ({size})", .other = u"{count} फ़ाइलें भेजें ({size})"}, {{u"count", count}, {u"size", size}});
}
// Same templates as sendFilesAction without the size part, for when no size is shown.
QString AppLocalizationsHi::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"{count} फ़ाइल भेजें", .other = u"{count} फ़ाइलें भेजें"}, {{u"count", count}});
}
QString AppLocalizationsHi::sendFindNearby() const { return u"आस-पास का Quaylet डिवाइस खोजें"_s; }
QString AppLocalizationsHi::sendNoDevices() const { return u"अभी कोई Quaylet डिवाइस नहीं है"_s; }
QString AppLocalizationsHi::sendNoFiles() const { return u"भेजने के लिए कोई फ़ाइल तैयार नहीं है।"_s; }
QString AppLocalizationsHi::sendPopupHint() const {
    return u"दूसरे डिवाइस पर पाना चालू करके Quaylet खोलें, फिर उसे आस-पास खोजें, उसका कोड स्कैन करें, या इस नेटवर्क पर ढूंढें।"_s;
}
QString AppLocalizationsHi::sendToDevice() const { return u"किसी डिवाइस पर भेजें"_s; }
// Subject, verb and the trailing auxiliary all agree with the form, so both templates are full
// sentences.
QString AppLocalizationsHi::sharedReady(quint64 count) const {
    return plural(count, {.one = u"शेयर की गई {count} फ़ाइल भेजने के लिए तैयार है।", .other = u"शेयर की गई {count} फ़ाइलें भेजने के लिए तैयार हैं।"}, {{u"count", count}});
}
QString AppLocalizationsHi::showReceiveCode() const { return u"पाने वाला कोड दिखाएं"_s; }
QString AppLocalizationsHi::syncAdd() const { return u"सिंक जोड़ें"_s; }
QString AppLocalizationsHi::syncDelete() const { return u"सिंक हटाएं"_s; }
// {device} is substituted into the first sentence; the second sentence is fixed.
QString AppLocalizationsHi::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"नेटवर्क पर {device} मिला। सिंक का गंतव्य अपडेट हो गया।", {{u"device", device}});
}
// The number of attempts in this sentence is literal text, not a parameter; only {device} is
// filled in.
QString AppLocalizationsHi::syncRetryScan(const QString &device) const {
    return formatMessage(u"5 कोशिशों के बाद भी सिंक {device} तक नहीं पहुंच सका। नेटवर्क स्कैन किया जा रहा है।", {{u"device", device}});
}
// Size is a preformatted string, placed before the fixed word for "transferred".
QString AppLocalizationsHi::syncTransferred(const QString &size) const {
    return formatMessage(u"{size} ट्रांसफ़र हुआ", {{u"size", size}});
}
QString AppLocalizationsHi::syncWholeMedia() const { return u"पूरी फ़ोटो/गैलरी"_s; }
QString AppLocalizationsHi::testingConnection() const { return u"कनेक्शन की जांच हो रही है…"_s; }
QString AppLocalizationsHi::thisDeviceQr() const { return u"यह इस डिवाइस का QR कोड है।"_s; }
QString AppLocalizationsHi::tooltipDetailView() const { return u"विवरण व्यू"_s; }
QString AppLocalizationsHi::tooltipOpenFolder() const { return u"फ़ोल्डर खोलें"_s; }
QString AppLocalizationsHi::tooltipRefresh() const { return u"रीफ़्रेश"_s; }
QString AppLocalizationsHi::tooltipThumbnailView() const { return u"थंबनेल व्यू"_s; }
// Two keys, item and device, each substituted once into a single sentence.
QString AppLocalizationsHi::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"ट्रांसफ़र पूरा हुआ — {item} अब {device} पर है।", {{u"item", item}, {u"device", device}});
}
// The last override in this file. It is a fixed literal with no placeholders.
QString AppLocalizationsHi::transfersEmpty() const { return u"आपके पूरे हो चुके ट्रांसफ़र यहां दिखेंगे।"_s; }

} // namespace quaylet
