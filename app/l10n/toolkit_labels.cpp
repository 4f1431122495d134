/*
 * Finds a language's labels by scanning a fixed table for the code before any '_' or '-'. It
 * returns a reference into that static table and falls back to the first row, English, when no
 * code matches.
 */
#include "app/l10n/toolkit_labels.h"

#include <array>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Where Qt has the language, cancel, delete, select-all and close are the words
// of Qt's own translations, so our controls and Qt's say the same.
const std::array<ToolkitLabels, 15> &labelTable() {
    // Built once on first use; each row's values follow ToolkitLabels' field order, code first.
    // The size 15 is the row count, and English must stay first because the lookup falls back to
    // front().
    static const std::array<ToolkitLabels, 15> table = {{
        {u"en"_s, u"Cancel"_s, u"Delete"_s, u"Select all"_s, u"Refresh"_s, u"Close"_s,
         u"Dismiss"_s, u"Alert"_s, u"Show menu"_s, u"Back"_s},
        {u"ar"_s, u"ألغِ"_s, u"احذف"_s, u"حدّد الكلّ"_s, u"تحديث"_s, u"أغلق"_s,
         u"رفض"_s, u"تنبيه"_s, u"عرض القائمة"_s, u"رجوع"_s},
        {u"de"_s, u"Abbrechen"_s, u"Löschen"_s, u"Alles auswählen"_s, u"Aktualisieren"_s, u"Schließen"_s,
         u"Schließen"_s, u"Hinweis"_s, u"Menü anzeigen"_s, u"Zurück"_s},
        {u"es"_s, u"Cancelar"_s, u"Borrar"_s, u"Seleccionar todo"_s, u"Actualizar"_s, u"Cerrar"_s,
         u"Cerrar"_s, u"Alerta"_s, u"Mostrar menú"_s, u"Atrás"_s},
        {u"fr"_s, u"Annuler"_s, u"Supprimer"_s, u"Tout sélectionner"_s, u"Actualiser"_s, u"Fermer"_s,
         u"Ignorer"_s, u"Alerte"_s, u"Afficher le menu"_s, u"Retour"_s},
        {u"hi"_s, u"रद्द करें"_s, u"मिटाएं"_s, u"सभी चुनें"_s, u"रीफ़्रेश करें"_s, u"बंद करें"_s,
         u"खारिज करें"_s, u"सूचना"_s, u"मेन्यू दिखाएं"_s, u"वापस जाएं"_s},
        {u"id"_s, u"Batal"_s, u"Hapus"_s, u"Pilih semua"_s, u"Muat ulang"_s, u"Tutup"_s,
         u"Tutup"_s, u"Peringatan"_s, u"Tampilkan menu"_s, u"Kembali"_s},
        {u"it"_s, u"Annulla"_s, u"Elimina"_s, u"Seleziona tutto"_s, u"Aggiorna"_s, u"Chiudi"_s,
         u"Ignora"_s, u"Avviso"_s, u"Mostra menu"_s, u"Indietro"_s},
        {u"ja"_s, u"キャンセル"_s, u"削除"_s, u"すべてを選択"_s, u"更新"_s, u"閉じる"_s,
         u"閉じる"_s, u"通知"_s, u"メニューを表示"_s, u"戻る"_s},
        {u"ko"_s, u"취소"_s, u"삭제"_s, u"모두 선택"_s, u"새로고침"_s, u"닫기"_s,
         u"닫기"_s, u"알림"_s, u"메뉴 표시"_s, u"뒤로"_s},
        {u"pt"_s, u"Cancelar"_s, u"Excluir"_s, u"Selecionar tudo"_s, u"Atualizar"_s, u"Fechar"_s,
         u"Dispensar"_s, u"Alerta"_s, u"Mostrar menu"_s, u"Voltar"_s},
        {u"ru"_s, u"Отмена"_s, u"Удалить"_s, u"Выделить всё"_s, u"Обновить"_s, u"Закрыть"_s,
         u"Закрыть"_s, u"Оповещение"_s, u"Показать меню"_s, u"Назад"_s},
        {u"tr"_s, u"İptal"_s, u"Sil"_s, u"Tümünü Seç"_s, u"Yenile"_s, u"Kapat"_s,
         u"Kapat"_s, u"Uyarı"_s, u"Menüyü göster"_s, u"Geri"_s},
        {u"vi"_s, u"Hủy"_s, u"Xóa"_s, u"Chọn tất cả"_s, u"Làm mới"_s, u"Đóng"_s,
         u"Bỏ qua"_s, u"Thông báo"_s, u"Hiển thị menu"_s, u"Quay lại"_s},
        {u"zh"_s, u"取消"_s, u"删除"_s, u"全选"_s, u"刷新"_s, u"关闭"_s,
         u"关闭"_s, u"提醒"_s, u"显示菜单"_s, u"返回"_s},
    }};
    return table;
}

// The language part before the first '_' or '-': "zh_CN" and "zh-Hans" both give "zh", and an
// empty view stays empty.
QStringView languageOf(QStringView locale) {
    for (qsizetype i = 0; i < locale.size(); ++i) {
        if (locale[i] == u'_' || locale[i] == u'-') return locale.left(i);
    }
    return locale;
}

} // namespace

// Up to 15 exact, case-sensitive comparisons: "pt_BR" finds the pt row, while "PT" or "nl" find
// nothing and get English.
const ToolkitLabels &toolkitLabels(QStringView locale) {
    const QStringView language = languageOf(locale);
    for (const ToolkitLabels &labels : labelTable()) {
        if (labels.languageCode == language) return labels;
    }
    // The returned reference points into the static table and stays valid for the program's life.
    return labelTable().front();
}

} // namespace quaylet
