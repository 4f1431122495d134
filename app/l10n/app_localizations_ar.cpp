/*
 * Supplies the Arabic text for every message of the AppLocalizations catalogue. While the program
 * initialises, it registers a factory under the language code "ar", and catalogues are then
 * created through that registry instead of by naming this class. Fixed texts are returned as
 * string literals. A few buttons reuse the toolkit's own Arabic labels. Messages with text
 * arguments go through formatMessage's named placeholders, and count messages go through the base
 * class's plural, which chooses among the Arabic forms and then fills in the placeholders.
 */
#include "app/l10n/app_localizations_ar.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/l10n/toolkit_labels.h"

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Runs during this file's dynamic initialisation and pairs the key "ar" with a factory that builds
// an AppLocalizationsAr. The bool exists only so the call happens at namespace scope, which is why
// it is marked maybe_unused. Nothing reads it afterwards.
[[maybe_unused]] const bool registered = registerAppLocalizations(u"ar", &createAppLocalizations<AppLocalizationsAr>);

// Fetches the Arabic toolkit labels on first use, not while the program initialises, so this
// file's initialisation order does not depend on that of the labels.
const ToolkitLabels &labels() {
    // A function-local static is initialised exactly once, and thread-safely, on the first call.
    // It binds a reference, so later calls hand back the same object that toolkitLabels returned
    // for "ar" and never look it up again.
    static const ToolkitLabels &own = toolkitLabels(u"ar");
    return own;
}

} // namespace

// Passes the locale name on to the base class, which stores it for localeName(), plural rule
// selection and date patterns. The string is moved, not copied.
AppLocalizationsAr::AppLocalizationsAr(QString localeName) : AppLocalizations(std::move(localeName)) {}

// Each plain message builds a new QString from a UTF-16 literal on every call. No state is kept,
// so every method can be called from any catalogue instance in any order.
QString AppLocalizationsAr::actionAccept() const { return u"قبول"_s; }
QString AppLocalizationsAr::actionCancel() const { return u"إلغاء"_s; }
QString AppLocalizationsAr::actionChange() const { return u"تغيير"_s; }
QString AppLocalizationsAr::actionClear() const { return u"مسح"_s; }
// Close, Delete and Deny take their text from the toolkit's label set, so these buttons read the
// same as the platform's own dialogs in Arabic.
QString AppLocalizationsAr::actionClose() const { return labels().close; }
QString AppLocalizationsAr::actionConnect() const { return u"اتصال"_s; }
QString AppLocalizationsAr::actionDelete() const { return labels().deleteLabel; }
// The Deny action shows the toolkit's dismiss label, not a text of its own.
QString AppLocalizationsAr::actionDeny() const { return labels().dismiss; }
QString AppLocalizationsAr::actionDeselectAll() const { return u"إلغاء تحديد الكل"_s; }
QString AppLocalizationsAr::actionFiles() const { return u"الملفات"_s; }
QString AppLocalizationsAr::actionFilesInstead() const { return u"استخدام الملفات"_s; }
QString AppLocalizationsAr::actionFolder() const { return u"مجلد"_s; }
QString AppLocalizationsAr::actionMoveSelected() const { return u"نقل المحدد"_s; }
QString AppLocalizationsAr::actionOk() const { return u"حسنًا"_s; }
QString AppLocalizationsAr::actionOpenSettings() const { return u"فتح الإعدادات"_s; }
QString AppLocalizationsAr::actionReset() const { return u"إعادة تعيين"_s; }
QString AppLocalizationsAr::actionResume() const { return u"استئناف"_s; }
QString AppLocalizationsAr::actionSave() const { return u"حفظ"_s; }
QString AppLocalizationsAr::actionScanNetwork() const { return u"فحص هذه الشبكة"_s; }
QString AppLocalizationsAr::actionSelectAll() const { return u"تحديد الكل"_s; }
QString AppLocalizationsAr::actionSelectFiles() const { return u"اختيار ملف أو أكثر"_s; }
QString AppLocalizationsAr::actionSelectFolder() const { return u"اختيار مجلد"_s; }
QString AppLocalizationsAr::actionSend() const { return u"إرسال"_s; }
QString AppLocalizationsAr::actionTest() const { return u"اختبار"_s; }
QString AppLocalizationsAr::actionTryAgain() const { return u"إعادة المحاولة"_s; }
// Product and platform names such as Quaylet and Android stay in Latin script inside the
// right-to-left sentence. The text is returned as is, with no placeholders.
QString AppLocalizationsAr::androidBackgroundStopped() const {
    return u"أوقف Android إبقاء Quaylet مفتوحًا في الخلفية، لذا لا يمكن الإرسال إلى هذا الجهاز حتى تفتح التطبيق مرة أخرى."_s;
}
QString AppLocalizationsAr::anyDeviceDownload() const {
    return u"لم يُثبَّت Quaylet على الجهاز الآخر بعد؟ نزّله هناك:"_s;
}
QString AppLocalizationsAr::anyDeviceLinux() const { return u"تعمل أيضًا أي توزيعة Linux رئيسية."_s; }
QString AppLocalizationsAr::anyDeviceWorks() const {
    return u"يعمل مع أي جهاز وأي إصدار من نظام التشغيل — iPhone وAndroid وMac وWindows وLinux، قديمًا كان أو حديثًا."_s;
}
QString AppLocalizationsAr::bleHint() const {
    return u"افتح Quaylet على الجهاز المستقبِل مع تفعيل الاستقبال. يبدأ الاكتشاف عبر البلوتوث تلقائيًا."_s;
}
QString AppLocalizationsAr::bleScanning() const { return u"جارٍ البحث عن أجهزة استقبال قريبة"_s; }
QString AppLocalizationsAr::bleTitle() const { return u"البحث عن أجهزة Quaylet"_s; }
QString AppLocalizationsAr::bleUnavailable() const {
    return u"البلوتوث غير متاح. شغّله واسمح لـ Quaylet بالوصول إلى البلوتوث."_s;
}
QString AppLocalizationsAr::bleWaiting() const {
    return u"لا شيء حتى الآن. أبقِ Quaylet مفتوحًا على الجهاز المستقبِل وتأكد من تشغيل الاستقبال عليه. يعمل رمز QR للاستقبال دائمًا أيضًا."_s;
}
QString AppLocalizationsAr::chooseFileFirst() const { return u"اختر ملفًا واحدًا على الأقل أولًا."_s; }
// formatMessage replaces the named placeholder {device} with the caller's text exactly as given.
// For example, "BigPhone" yields the Arabic sentence with BigPhone where {device} stood. The
// embedded "\n\n" splits the request into two paragraphs, the same as the English source.
QString AppLocalizationsAr::connectRequestBody(const QString &device) const {
    return formatMessage(u"يريد {device} الاتصال بهذا الجهاز.\n\nإذا قبلت، فسيتمكن من إرسال الملفات إلى هنا وستتمكن من الإرسال إليه. لا تقبل إلا جهازًا تعرفه.", {{u"device", device}});
}
QString AppLocalizationsAr::connectRequestTitle() const { return u"طلب اتصال"_s; }
QString AppLocalizationsAr::dateToday() const { return u"اليوم"_s; }
QString AppLocalizationsAr::dateYesterday() const { return u"أمس"_s; }
// The error text is inserted unchanged at {error}, after the colon. It is never translated here,
// so it appears in whatever language the caller produced it in.
QString AppLocalizationsAr::deleteFailed(const QString &error) const {
    return formatMessage(u"تعذّر حذف الملفات: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::deleteReceivedMany() const {
    return u"ستُزال هذه الملفات نهائيًا من سجل ما استلمه Quaylet."_s;
}
QString AppLocalizationsAr::deleteReceivedOne(const QString &name) const {
    return formatMessage(u"ستتم إزالة “{name}” نهائيًا من سجل ما استلمه Quaylet.", {{u"name", name}});
}
// plural chooses one of the six CLDR categories Arabic uses. In the Arabic rules, 0 gives zero, 1
// gives one and 2 gives two. A count whose last two digits are 3 to 10 gives few, so 5 gives
// "{count}" replaced by "5". Last two digits of 11 to 99 give many, so 13 is many. Counts like 100
// or 101 give other. The zero, one and two forms spell the number out in words and carry no
// {count} at all.
QString AppLocalizationsAr::deleteReceivedTitle(quint64 count) const {
    return plural(count, {.zero = u"حذف الملفات المستلمة؟", .one = u"حذف الملف المستلم؟", .two = u"حذف الملفين المستلمين؟", .few = u"حذف {count} ملفات مستلمة؟", .many = u"حذف {count} ملفًا مستلمًا؟", .other = u"حذف {count} ملف مستلم؟"}, {{u"count", count}});
}
QString AppLocalizationsAr::deviceActionHelp() const {
    return u"استخدم المسح أو القريبة أو الشبكة أو رمز QR لتوصيل جهاز آخر."_s;
}
QString AppLocalizationsAr::deviceGettingReady() const {
    return u"لا يزال هذا الجهاز قيد التجهيز. حاول مرة أخرى بعد قليل."_s;
}
QString AppLocalizationsAr::deviceNameHelper() const { return u"يظهر في رمز QR وفي الاكتشاف عبر البلوتوث."_s; }
QString AppLocalizationsAr::deviceNameHint() const { return u"مثال: هاتفي"_s; }
QString AppLocalizationsAr::deviceNameTitle() const { return u"اسم الجهاز"_s; }
QString AppLocalizationsAr::deviceNameUpdated() const { return u"تم تحديث اسم الجهاز. اعرض رمز QR جديدًا لمشاركته."_s; }
QString AppLocalizationsAr::deviceNearbyText() const { return u"القريبة"_s; }
QString AppLocalizationsAr::deviceNearbyTooltip() const { return u"البحث عن أجهزة Quaylet القريبة عبر البلوتوث"_s; }
QString AppLocalizationsAr::deviceNetworkText() const { return u"الشبكة"_s; }
QString AppLocalizationsAr::deviceNetworkTooltip() const { return u"فحص هذه الشبكة بحثًا عن أجهزة استقبال Quaylet"_s; }
QString AppLocalizationsAr::devicesTitle() const { return u"الأجهزة"_s; }
// The same six forms appear here. Each one matches the noun and verb to its category, so the word
// for "device" and "expired" changes between few (plural), many (singular accusative) and other
// (singular genitive). Only the few, many and other forms print the number.
QString AppLocalizationsAr::expiredRemoved(quint64 count) const {
    return plural(count, {.zero = u"لم تتم إزالة أي جهاز منتهي الصلاحية.", .one = u"تمت إزالة جهاز واحد منتهي الصلاحية.", .two = u"تمت إزالة جهازين منتهيي الصلاحية.", .few = u"تمت إزالة {count} أجهزة منتهية الصلاحية.", .many = u"تمت إزالة {count} جهازًا منتهي الصلاحية.", .other = u"تمت إزالة {count} جهاز منتهي الصلاحية."}, {{u"count", count}});
}
// For example, filesDeleted(2) falls in the two category and returns the dual sentence with no
// digits. filesDeleted(25) is many and prints "25" in the digits 0-9, without grouping, as the
// catalogue's header requires.
QString AppLocalizationsAr::filesDeleted(quint64 count) const {
    return plural(count, {.zero = u"لم يتم حذف أي ملف.", .one = u"تم حذف ملف واحد.", .two = u"تم حذف ملفين.", .few = u"تم حذف {count} ملفات.", .many = u"تم حذف {count} ملفًا.", .other = u"تم حذف {count} ملف."}, {{u"count", count}});
}
QString AppLocalizationsAr::filterAll() const { return u"الكل"_s; }
QString AppLocalizationsAr::filterAudio() const { return u"الصوت"_s; }
QString AppLocalizationsAr::filterDocs() const { return u"المستندات"_s; }
QString AppLocalizationsAr::filterQuayletAlbum() const { return u"ألبوم Quaylet"_s; }
QString AppLocalizationsAr::filterVideos() const { return u"الفيديوهات"_s; }
QString AppLocalizationsAr::folderEmpty() const { return u"لا يحتوي هذا المجلد على ملفات لإرسالها."_s; }
QString AppLocalizationsAr::folderFailed(const QString &error) const {
    return formatMessage(u"تعذّرت قراءة هذا المجلد: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::folderPickTitle() const { return u"اختر مجلدًا لإرساله"_s; }
QString AppLocalizationsAr::folderPickerFailed() const { return u"تعذّر فتح أداة اختيار المجلد."_s; }
// Both count and folder go into the argument list. The zero form leaves out {count} but still uses
// {folder}, so an empty folder still shows its name. The other five forms carry the folder name,
// and only few, many and other also show the number.
QString AppLocalizationsAr::folderReady(quint64 count, const QString &folder) const {
    return plural(count, {.zero = u"المجلد “{folder}” جاهز.", .one = u"المجلد “{folder}” جاهز — ملف واحد.", .two = u"المجلد “{folder}” جاهز — ملفان.", .few = u"المجلد “{folder}” جاهز — {count} ملفات.", .many = u"المجلد “{folder}” جاهز — {count} ملفًا.", .other = u"المجلد “{folder}” جاهز — {count} ملف."}, {{u"count", count}, {u"folder", folder}});
}
QString AppLocalizationsAr::identityExpired() const {
    return u"انتهت صلاحية هوية هذا الجهاز. امسح رمز QR الجديد الخاص به."_s;
}
QString AppLocalizationsAr::libraryMore() const { return u"اختر فئة أخرى لرؤية بقية مكتبتك."_s; }
QString AppLocalizationsAr::mediaLabelPhoto() const { return u"صورة"_s; }
QString AppLocalizationsAr::mediaLabelVideo() const { return u"فيديو"_s; }
QString AppLocalizationsAr::menuEditDeviceName() const { return u"تعديل اسم الجهاز"_s; }
QString AppLocalizationsAr::menuGridView() const { return u"عرض شبكي"_s; }
QString AppLocalizationsAr::menuListView() const { return u"عرض كقائمة"_s; }
QString AppLocalizationsAr::moveFailed(const QString &error) const {
    return formatMessage(u"تعذّر نقل الملفات: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::moveFailedTitle() const { return u"تعذّر نقل بعض الملفات"_s; }
QString AppLocalizationsAr::moveSummaryGallery(quint64 count) const {
    // Every form ends with the same clause, and only the opening changes with the count. The verb
    // and the adjective agree in gender and number with the category: few takes the feminine
    // plural, many and other the masculine singular.
    return plural(count, {.zero = u"لم يكن أي ملف موجودًا في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين.", .one = u"كان ملف واحد موجودًا في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين.", .two = u"كان ملفان موجودين في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين.", .few = u"كانت {count} ملفات موجودة في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين.", .many = u"كان {count} ملفًا موجودًا في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين.", .other = u"كان {count} ملف موجودًا في الألبوم من قبل، لذا لم يُحفظ أي شيء مرتين."}, {{u"count", count}});
}
QString AppLocalizationsAr::moveSummaryKept(quint64 count) const {
    // The folder name "Received" is quoted with the same curly quotes in every form. It is fixed
    // text here, not a placeholder, so it does not follow any name the caller passes.
    return plural(count, {.zero = u"لم يبقَ أي ملف غير وسائط في “المستلمة”.", .one = u"بقي ملف واحد غير وسائط في “المستلمة”.", .two = u"بقي ملفان غير وسائط في “المستلمة”.", .few = u"بقيت {count} ملفات غير وسائط في “المستلمة”.", .many = u"بقي {count} ملفًا غير وسائط في “المستلمة”.", .other = u"بقي {count} ملف غير وسائط في “المستلمة”."}, {{u"count", count}});
}
QString AppLocalizationsAr::moveSummaryMoved(quint64 count) const {
    // This has the same shape as filesDeleted but with the verb for moving. A count of 0 gives the
    // zero sentence stating that no file was moved. It does not give a sentence with "0" in it.
    return plural(count, {.zero = u"لم يتم نقل أي ملف.", .one = u"تم نقل ملف واحد.", .two = u"تم نقل ملفين.", .few = u"تم نقل {count} ملفات.", .many = u"تم نقل {count} ملفًا.", .other = u"تم نقل {count} ملف."}, {{u"count", count}});
}
QString AppLocalizationsAr::moveToFolder() const { return u"نقل إلى مجلد"_s; }
QString AppLocalizationsAr::myFilesTitle() const { return u"ملفاتي"_s; }
QString AppLocalizationsAr::navReceived() const { return u"المستلمة"_s; }
QString AppLocalizationsAr::navSend() const { return u"ملفاتي"_s; }
QString AppLocalizationsAr::navTransfers() const { return u"عمليات النقل"_s; }
// The placeholder comes after the passive verb, so the device name appears in the middle of the
// Arabic sentence, not at its start as in English. Named placeholders allow this reordering
// without any change for the caller.
QString AppLocalizationsAr::networkAsked(const QString &device) const {
    return formatMessage(u"طُلب من {device} الاتصال — اقبل الطلب هناك.", {{u"device", device}});
}
QString AppLocalizationsAr::networkDevicesTitle() const { return u"الأجهزة على هذه الشبكة"_s; }
QString AppLocalizationsAr::networkFailed() const { return u"تعذّر فحص هذه الشبكة."_s; }
QString AppLocalizationsAr::networkLooking() const { return u"جارٍ البحث عن أجهزة Quaylet على هذه الشبكة…"_s; }
QString AppLocalizationsAr::networkNoAnswer(const QString &device) const {
    return formatMessage(u"لم يستجب {device}.", {{u"device", device}});
}
QString AppLocalizationsAr::networkNone() const { return u"لم يستجب أي جهاز Quaylet على هذه الشبكة."_s; }
QString AppLocalizationsAr::networkShort() const { return u"هذه الشبكة"_s; }
QString AppLocalizationsAr::noDevicesYet() const {
    return u"لا توجد أجهزة متصلة بعد. امسح رمز QR أو ابحث عن جهاز قريب."_s;
}
QString AppLocalizationsAr::openFolderFailed(const QString &error) const {
    return formatMessage(u"تعذّر فتح المجلد: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::pairBody() const {
    return u"اختر جهازين لا يستطيع أحدهما العثور على الآخر. يتسلّم كل منهما بيانات الآخر عبر هذا الجهاز، فلا يحتاج أي منهما إلى كاميرا أو بلوتوث خاص به."_s;
}
// The two names fill {first} and {second} in that order. The Arabic conjunction is joined straight
// onto {second} with no space, as Arabic spelling requires, so the second name follows it
// directly.
QString AppLocalizationsAr::pairDone(const QString &first, const QString &second) const {
    return formatMessage(u"أصبح بإمكان {first} و{second} رؤية أحدهما الآخر الآن.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsAr::pairFailed(const QString &first, const QString &second) const {
    return formatMessage(u"تعذّر الوصول إلى {first} أو {second}. افتح Quaylet على كليهما وأبقهما على هذه الشبكة.", {{u"first", first}, {u"second", second}});
}
QString AppLocalizationsAr::pairNotReady() const {
    return u"لا يزال هذا الجهاز قيد التشغيل. حاول مرة أخرى بعد قليل."_s;
}
QString AppLocalizationsAr::pairTitle() const { return u"توصيل جهازين"_s; }
QString AppLocalizationsAr::peerPinned(const QString &device) const {
    return formatMessage(u"{device} جاهز لاتصال مثبّت.", {{u"device", device}});
}
QString AppLocalizationsAr::peerCertificateChanged() const { return u"تغيّرت الشهادة — أعد الاتصال للإرسال"_s; }
QString AppLocalizationsAr::peerPinnedReady() const { return u"مثبّت وجاهز للإرسال"_s; }
QString AppLocalizationsAr::peerRemoved(const QString &device) const {
    return formatMessage(u"تمت إزالة {device}.", {{u"device", device}});
}
QString AppLocalizationsAr::peerTestOk(const QString &device) const {
    return formatMessage(u"استجاب {device} — تم التحقق من التثبيت.", {{u"device", device}});
}
QString AppLocalizationsAr::permissionPhotos() const { return u"الصور"_s; }
QString AppLocalizationsAr::photoAllow() const { return u"السماح بالوصول إلى الصور"_s; }
QString AppLocalizationsAr::photoAskMessage() const {
    return u"اسمح لـ Quaylet بقراءة مكتبة الصور لديك، فتظهر صورك وفيديوهاتك هنا جاهزة للإرسال. لا يغادر أي شيء الجهاز حتى ترسله."_s;
}
QString AppLocalizationsAr::photoAskTitle() const { return u"إرسال الصور من هذا الهاتف"_s; }
QString AppLocalizationsAr::photoChooseMore() const { return u"اختيار المزيد"_s; }
QString AppLocalizationsAr::photoLimited() const { return u"الصور التي شاركتها فقط هي المرئية."_s; }
QString AppLocalizationsAr::photoNoneAlbumMessage() const {
    return u"تُحفظ الصور والفيديوهات التي يستلمها Quaylet في هذا الألبوم في الصور أو المعرض."_s;
}
QString AppLocalizationsAr::photoNoneAlbumTitle() const { return u"لا شيء في ألبوم Quaylet بعد"_s; }
QString AppLocalizationsAr::photoNoneFilterMessage() const {
    return u"جرّب عامل تصفية آخر، أو تصفّح الملفات لإرسال شيء آخر."_s;
}
QString AppLocalizationsAr::photoNoneMessage() const {
    return u"لا شيء في مكتبة الصور هذه بعد. لا يزال بإمكانك تصفّح الملفات لإرسالها."_s;
}
QString AppLocalizationsAr::photoNonePhotos() const { return u"لم يتم العثور على صور"_s; }
QString AppLocalizationsAr::photoNoneTitle() const { return u"لم يتم العثور على صور أو فيديوهات"_s; }
QString AppLocalizationsAr::photoNoneVideos() const { return u"لم يتم العثور على فيديوهات"_s; }
QString AppLocalizationsAr::photoOffMessage() const {
    return u"لا يستطيع Quaylet رؤية مكتبة الصور لديك. فعّل الوصول إلى الصور في الإعدادات، أو اختر الملفات بطريقة أخرى."_s;
}
QString AppLocalizationsAr::photoOffTitle() const { return u"الوصول إلى الصور متوقف"_s; }
QString AppLocalizationsAr::photoUnavailableDesk() const {
    return u"لا توجد على هذا الكمبيوتر مكتبة صور لقراءتها. اختر الملفات المراد إرسالها بدلًا من ذلك."_s;
}
QString AppLocalizationsAr::photoUnavailableMessage() const {
    return u"لا توجد على هذه المنصة مكتبة صور لقراءتها. استخدم الملفات لاختيار ما تريد إرساله."_s;
}
QString AppLocalizationsAr::photoUnavailableTitle() const { return u"مكتبة الصور غير متاحة هنا"_s; }
QString AppLocalizationsAr::pickFailed(const QString &error) const {
    return formatMessage(u"تعذّر فتح أداة اختيار الملفات: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::privacyTitle() const { return u"الخصوصية وإخلاء المسؤولية"_s; }
// The number fills {percent} and is followed by the Arabic percent sign, not "%". Per the header,
// the digits are still 0-9 without grouping, so 42 gives "42" and then that sign.
QString AppLocalizationsAr::progressPercent(quint64 percent) const {
    return formatMessage(u"{percent}٪", {{u"percent", percent}});
}
QString AppLocalizationsAr::readyToConnect() const { return u"جاهز للاتصال"_s; }
QString AppLocalizationsAr::receiveCodeOff() const { return u"شغّل الاستقبال قبل عرض هذا الرمز."_s; }
QString AppLocalizationsAr::receiveCodeScan() const { return u"دع الجهاز الآخر يمسح هذا الرمز."_s; }
QString AppLocalizationsAr::receiveFailed(const QString &error) const {
    return formatMessage(u"تعذّر بدء الاستقبال: {error}", {{u"error", error}});
}
QString AppLocalizationsAr::receiveHint() const {
    return u"امسح هذا الرمز من داخل Quaylet على الجهاز الآخر. لا يستطيع تطبيق الكاميرا إلا عرضه كنص."_s;
}
QString AppLocalizationsAr::receiveTitle() const { return u"استقبال الملفات"_s; }
QString AppLocalizationsAr::receivedEmpty() const { return u"لا شيء هنا بعد"_s; }
QString AppLocalizationsAr::receivedEmptyHint() const {
    return u"تصل الملفات التي تستلمها إلى هنا، جاهزة لإعادة توجيهها."_s;
}
// The English text has one form, but here the selection count goes through plural so the Arabic
// noun can agree with the number. A count of 0 gives the zero sentence, stating that nothing is
// selected, instead of "0 selected".
QString AppLocalizationsAr::receivedSelected(quint64 count) const {
    return plural(count, {.zero = u"لم يتم تحديد أي عنصر", .one = u"تم تحديد عنصر واحد", .two = u"تم تحديد عنصرين", .few = u"تم تحديد {count} عناصر", .many = u"تم تحديد {count} عنصرًا", .other = u"تم تحديد {count} عنصر"}, {{u"count", count}});
}
QString AppLocalizationsAr::receivedTitle() const { return u"الملفات المستلمة"_s; }
QString AppLocalizationsAr::receivingOff() const { return u"الاستقبال متوقف"_s; }
QString AppLocalizationsAr::receivingOffNote() const { return u"الاستقبال متوقف. لم يعد هذا الجهاز يقبل الملفات."_s; }
QString AppLocalizationsAr::receivingOffQr() const { return u"الاستقبال متوقف. شغّله قبل عرض رمز QR الخاص بك."_s; }
QString AppLocalizationsAr::receivingOn() const { return u"الاستقبال مفعّل"_s; }
QString AppLocalizationsAr::receivingOnNote() const {
    return u"الاستقبال مفعّل. يمكن لهذا الجهاز قبول الملفات مجددًا."_s;
}
QString AppLocalizationsAr::receivingUnavailable() const {
    return u"الاستقبال غير متاح حاليًا. أغلق نسخ Quaylet الأخرى على هذه الشبكة ثم أعد الفتح."_s;
}
QString AppLocalizationsAr::removeFromList() const { return u"إزالة من القائمة"_s; }
QString AppLocalizationsAr::resetAction() const { return u"إعادة تعيين الاتصال"_s; }
QString AppLocalizationsAr::resetBody() const {
    // Two paragraphs separated by "\n\n" are returned as one string. The widget showing it must
    // keep line breaks for the paragraphs to appear.
    return u"سيحصل هذا الجهاز على شهادة جديدة تمامًا. لن تتمكن الأجهزة الأخرى بعد ذلك من معرفة أنه الجهاز نفسه، لذا عليها الاقتران به من جديد — بمسح رمز الاستقبال، أو عبر توصيل جهازين.\n\nستُمسح أيضًا قائمة الأجهزة على هذا الجهاز، فلا يبقى فيها إلا ما تقترن به من الآن فصاعدًا."_s;
}
QString AppLocalizationsAr::resetDone() const {
    return u"تمت إعادة تعيين الاتصال. اقترن بالأجهزة الأخرى من جديد للإرسال أو الاستقبال."_s;
}
QString AppLocalizationsAr::resetFailed() const { return u"تعذّرت إعادة تعيين الاتصال. حاول مرة أخرى."_s; }
QString AppLocalizationsAr::resetTitle() const { return u"إعادة تعيين الاتصال؟"_s; }
QString AppLocalizationsAr::resumeChooseFiles() const { return u"اختر هذه الملفات مرة أخرى، ثم أرسلها للاستئناف."_s; }
QString AppLocalizationsAr::resumePair() const { return u"اقترن بهذا الجهاز مرة أخرى، ثم أرسل."_s; }
QString AppLocalizationsAr::scanHint() const { return u"ضع رمز QR الخاص بـ Quaylet في منتصف الإطار"_s; }
QString AppLocalizationsAr::scanTitle() const { return u"مسح رمز Quaylet"_s; }
QString AppLocalizationsAr::selectADevice() const { return u"اختر جهازًا"_s; }
QString AppLocalizationsAr::sendDeviceLabel() const { return u"الجهاز"_s; }
// Only the one and other forms are set here. The designated initialiser leaves zero, two, few and
// many at their defaults, so the text shown for counts such as 0, 2 or 5 depends on how plural
// treats a form that is left unset. The size text is inserted at {size} exactly as given.
QString AppLocalizationsAr::sendFilesAction(quint64 count, const QString &size) const {
    return plural(count, {.one = u"إرسال ملف واحد ({size})", .other = u"إرسال {count} من الملفات ({size})"}, {{u"count", count}, {u"size", size}});
}
// This is the same pair of forms as sendFilesAction without the size. Only count is passed, so any
// {size} in these texts would stay unfilled.
QString AppLocalizationsAr::sendFilesActionNoSize(quint64 count) const {
    return plural(count, {.one = u"إرسال ملف واحد", .other = u"إرسال {count} من الملفات"}, {{u"count", count}});
}
QString AppLocalizationsAr::sendFindNearby() const { return u"البحث عن جهاز Quaylet قريب"_s; }
QString AppLocalizationsAr::sendNoDevices() const { return u"لا توجد أجهزة Quaylet بعد"_s; }
QString AppLocalizationsAr::sendNoFiles() const { return u"لا توجد ملفات جاهزة للإرسال."_s; }
QString AppLocalizationsAr::sendPopupHint() const {
    return u"افتح Quaylet على الجهاز الآخر مع تشغيل الاستقبال، ثم ابحث عنه بالقرب منك، أو امسح رمزه، أو ابحث عنه على هذه الشبكة."_s;
}
QString AppLocalizationsAr::sendToDevice() const { return u"إرسال إلى جهاز"_s; }
QString AppLocalizationsAr::sharedReady(quint64 count) const {
    // The zero form states that no shared files are ready and shows no number. The two form uses
    // the dual for both the noun and the adjective, so sharedReady(2) has no digits either.
    return plural(count, {.zero = u"لا توجد ملفات مشتركة جاهزة للإرسال.", .one = u"ملف مشترك واحد جاهز للإرسال.", .two = u"ملفان مشتركان جاهزان للإرسال.", .few = u"{count} ملفات مشتركة جاهزة للإرسال.", .many = u"{count} ملفًا مشتركًا جاهزًا للإرسال.", .other = u"{count} ملف مشترك جاهز للإرسال."}, {{u"count", count}});
}
QString AppLocalizationsAr::showReceiveCode() const { return u"عرض رمز الاستقبال"_s; }
QString AppLocalizationsAr::syncAdd() const { return u"إضافة مزامنة"_s; }
QString AppLocalizationsAr::syncDelete() const { return u"حذف المزامنة"_s; }
QString AppLocalizationsAr::syncDeviceUpdated(const QString &device) const {
    return formatMessage(u"تم العثور على {device} على الشبكة. تم تحديث وجهة المزامنة.", {{u"device", device}});
}
QString AppLocalizationsAr::syncRetryScan(const QString &device) const {
    // The number of tries is written into the text as the fixed digit 5. It is not a placeholder,
    // so it does not follow any retry count the caller might use. Only {device} is filled in.
    return formatMessage(u"تعذّر على المزامنة الوصول إلى {device} بعد 5 محاولات. جارٍ فحص الشبكة.", {{u"device", device}});
}
// The size arrives already formatted as text from the caller and is inserted at {size} unchanged.
// This catalogue does no number or unit formatting for it.
QString AppLocalizationsAr::syncTransferred(const QString &size) const {
    return formatMessage(u"تم نقل {size}", {{u"size", size}});
}
QString AppLocalizationsAr::syncWholeMedia() const { return u"كل الصور/المعرض"_s; }
QString AppLocalizationsAr::testingConnection() const { return u"جارٍ اختبار الاتصال…"_s; }
QString AppLocalizationsAr::thisDeviceQr() const { return u"هذا رمز QR الخاص بهذا الجهاز."_s; }
QString AppLocalizationsAr::tooltipDetailView() const { return u"عرض التفاصيل"_s; }
QString AppLocalizationsAr::tooltipOpenFolder() const { return u"فتح المجلد"_s; }
QString AppLocalizationsAr::tooltipRefresh() const { return u"تحديث القائمة"_s; }
QString AppLocalizationsAr::tooltipThumbnailView() const { return u"عرض الصور المصغّرة"_s; }
// Two text arguments fill {item} and {device}, in that order in the Arabic sentence. Both are
// inserted exactly as given, so a file name written left to right sits inside right-to-left text
// without any added direction marks.
QString AppLocalizationsAr::transferComplete(const QString &item, const QString &device) const {
    return formatMessage(u"اكتمل النقل — {item} موجود الآن على {device}.", {{u"item", item}, {u"device", device}});
}
// This is the last message of the catalogue. As with the other plain texts, it returns a new
// string on each call and uses no arguments or plural rules.
QString AppLocalizationsAr::transfersEmpty() const { return u"ستظهر هنا عمليات النقل المكتملة."_s; }

} // namespace quaylet
