// Plural messages of the translations at the counts that tell their forms apart:
// which form a count reaches, and that the count is written in it where the
// form holds more than one count.
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_registry.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

using Render = std::function<QString(const AppLocalizations &, quint64)>;

// Each Render fixes every argument except the count, so a row varies only language, message and
// count. "Fotos" and "3 MB" reappear verbatim in the expected texts.
const Render folderReady = [](const AppLocalizations &l, quint64 n) { return l.folderReady(n, u"Fotos"_s); };
const Render sendFiles = [](const AppLocalizations &l, quint64 n) { return l.sendFilesAction(n, u"3 MB"_s); };
const Render sendFilesNoSize = [](const AppLocalizations &l, quint64 n) { return l.sendFilesActionNoSize(n); };
const Render receivedSelected = [](const AppLocalizations &l, quint64 n) { return l.receivedSelected(n); };

// One expectation. code selects the registered catalogue, message only names the row in the
// failure trace, and render applied to count must produce expected exactly.
struct Row {
    const char *code;
    const char *message;
    Render render;
    quint64 count;
    QString expected;
};

class TranslatedPluralRows : public ::testing::Test {};

// The counts sit on category boundaries of each language. In Russian, for example, 1 and 21 share
// the one form, 3 is few and 11 is many. In the send label, 3 falls to other because that label
// has no few form.
TEST_F(TranslatedPluralRows, EachCountReachesItsForm) {
    // Where a form holds a single count, the translation may drop the digit. Arabic 0 omits the
    // count entirely, and 1 and 2 use word forms with no digit. 5, 11 and 100 each reach a form
    // holding many counts and write the number.
    const Row rows[] = {
        {"de", "folderReady", folderReady, 0, u"Ordner „Fotos“ bereit – 0 Dateien."_s},
        {"de", "folderReady", folderReady, 1, u"Ordner „Fotos“ bereit – 1 Datei."_s},
        {"de", "sendFilesAction", sendFiles, 2, u"2 Dateien senden (3 MB)"_s},
        // French one holds 0 and 1, so it writes the count.
        {"fr", "folderReady", folderReady, 0, u"Dossier « Fotos » prêt — 0 fichier."_s},
        {"fr", "folderReady", folderReady, 1, u"Dossier « Fotos » prêt — 1 fichier."_s},
        {"fr", "folderReady", folderReady, 1000000, u"Dossier « Fotos » prêt — 1000000 fichiers."_s},
        // Spanish many (multiples of a million) falls back to other.
        {"es", "folderReady", folderReady, 1, u"Carpeta «Fotos» lista: 1 archivo."_s},
        {"es", "folderReady", folderReady, 1000000, u"Carpeta «Fotos» lista: 1000000 archivos."_s},
        {"ja", "sendFilesActionNoSize", sendFilesNoSize, 1, u"1 個のファイルを送信"_s},
        {"ja", "sendFilesActionNoSize", sendFilesNoSize, 2, u"2 個のファイルを送信"_s},
        {"ja", "sendFilesAction", sendFiles, 1, u"1 個のファイルを送信（3 MB）"_s},
        {"zh", "sendFilesActionNoSize", sendFilesNoSize, 1, u"发送 1 个文件"_s},
        {"zh", "sendFilesAction", sendFiles, 2, u"发送 2 个文件（3 MB）"_s},
        {"ru", "folderReady", folderReady, 1, u"Папка «Fotos» готова — 1 файл."_s},
        {"ru", "folderReady", folderReady, 21, u"Папка «Fotos» готова — 21 файл."_s},
        {"ru", "folderReady", folderReady, 3, u"Папка «Fotos» готова — 3 файла."_s},
        {"ru", "folderReady", folderReady, 11, u"Папка «Fotos» готова — 11 файлов."_s},
        {"ru", "receivedSelected", receivedSelected, 5, u"Выбрано 5 элементов"_s},
        // The send labels carry no few form: 3 takes other.
        {"ru", "sendFilesAction", sendFiles, 3, u"Отправить файлы: 3 (3 MB)"_s},
        {"ru", "sendFilesAction", sendFiles, 21, u"Отправить 21 файл (3 MB)"_s},
        {"ar", "folderReady", folderReady, 0, u"المجلد “Fotos” جاهز."_s},
        {"ar", "folderReady", folderReady, 1, u"المجلد “Fotos” جاهز — ملف واحد."_s},
        {"ar", "folderReady", folderReady, 2, u"المجلد “Fotos” جاهز — ملفان."_s},
        {"ar", "folderReady", folderReady, 5, u"المجلد “Fotos” جاهز — 5 ملفات."_s},
        {"ar", "folderReady", folderReady, 11, u"المجلد “Fotos” جاهز — 11 ملفًا."_s},
        {"ar", "folderReady", folderReady, 100, u"المجلد “Fotos” جاهز — 100 ملف."_s},
        {"ar", "receivedSelected", receivedSelected, 0, u"لم يتم تحديد أي عنصر"_s},
        {"ar", "receivedSelected", receivedSelected, 3, u"تم تحديد 3 عناصر"_s},
        // Zero and two of the send labels fall back to other.
        {"ar", "sendFilesActionNoSize", sendFilesNoSize, 2, u"إرسال 2 من الملفات"_s},
        // Portuguese and Hindi one also holds 0.
        {"pt", "folderReady", folderReady, 0, u"Pasta “Fotos” pronta — 0 arquivo."_s},
        {"pt", "folderReady", folderReady, 2, u"Pasta “Fotos” pronta — 2 arquivos."_s},
        {"hi", "folderReady", folderReady, 0, u"फ़ोल्डर “Fotos” तैयार है — 0 फ़ाइल।"_s},
        {"hi", "sendFilesActionNoSize", sendFilesNoSize, 0, u"0 फ़ाइल भेजें"_s},
        {"hi", "sendFilesActionNoSize", sendFilesNoSize, 2, u"2 फ़ाइलें भेजें"_s},
        {"it", "folderReady", folderReady, 1, u"Cartella “Fotos” pronta — 1 file."_s},
        {"it", "folderReady", folderReady, 1000000, u"Cartella “Fotos” pronta — 1000000 file."_s},
        {"tr", "folderReady", folderReady, 1, u"“Fotos” klasörü hazır — 1 dosya."_s},
        // Indonesian count messages have the other form alone; the send label has one for exactly 1.
        {"id", "folderReady", folderReady, 1, u"Folder “Fotos” siap — 1 file."_s},
        {"id", "sendFilesActionNoSize", sendFilesNoSize, 1, u"Kirim 1 file"_s},
        {"ko", "sendFilesAction", sendFiles, 1, u"파일 1개 보내기(3 MB)"_s},
        {"ko", "sendFilesAction", sendFiles, 3, u"파일 3개 보내기(3 MB)"_s},
        {"vi", "sendFilesActionNoSize", sendFilesNoSize, 0, u"Gửi 0 tệp"_s},
    };
    for (const Row &row : rows) {
        // The trace names language, message and count, since the rows share one loop and one
        // assertion.
        SCOPED_TRACE(std::string(row.code) + " " + row.message + " " + std::to_string(row.count));
        // The registry is keyed by language code. A null factory means the language is not
        // registered, and the ASSERT stops the test before that null is called.
        const AppLocalizationsFactory factory = registeredAppLocalizations(QString::fromLatin1(row.code));
        ASSERT_NE(factory, nullptr);
        // The factory is given the code again, and its result is dereferenced to reach the
        // catalogue that renders the row.
        EXPECT_EQ(row.render(*factory(QString::fromLatin1(row.code)), row.count), row.expected);
    }
}

} // namespace
} // namespace quaylet
