#pragma once

// The standard labels of common controls in each catalogue language: the
// words the catalogue's toolkit-label messages use (actionCancel, actionDelete,
// actionSelectAll, tooltipRefresh, actionClose) and that our own dialogs and
// screens put on their standard controls. Qt's translations lack hi, id and
// vi, so the words are kept here for all languages rather than looked up in Qt.

#include <QString>
#include <QStringView>

namespace quaylet {

struct ToolkitLabels {
    QString languageCode;
    QString cancel;      // cancel button
    QString deleteLabel; // tooltip of a delete button
    QString selectAll;   // the select-all entry of a text or item selection
    QString refresh;     // refresh indicator / button
    QString close;       // tooltip of a close button
    QString dismiss;     // closing a modal by its barrier
    QString alert;       // title of an alert dialog
    QString showMenu;    // tooltip of a menu button
    QString back;        // tooltip of a back button
};

// The labels of a language code ("de"; a region or script after '_' or '-' is
// ignored); English for a language without labels of its own.
const ToolkitLabels &toolkitLabels(QStringView locale);

} // namespace quaylet
