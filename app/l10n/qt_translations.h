#pragma once

// Qt's own controls (standard dialog buttons, the text context menu) follow
// the catalogue's language through Qt's shipped translations.

#include <QString>

namespace quaylet {

// Installs Qt's translations for the language of `localeName` in the running
// application, replacing the ones this function installed before. Returns
// true when Qt's controls now speak that language: always for English, which
// needs none; false where Qt ships no translation (hi, id, vi), and then Qt's
// controls fall back to English rather than keep the previous language.
// `directory` defaults to Qt's translations folder.
bool installQtTranslations(const QString &localeName, const QString &directory = {});

} // namespace quaylet
