#pragma once

// Walks a screen for text from a peer shown as anything but plain text:
// labels that may read markup, and tooltips that the toolkit would take for
// rich text without being the escaped form that shows the text as written.
#include "app/screens/bidi_isolates.h"
#include "app/screens/plain_tooltip.h"
#include "app/screens/transfer_history.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace plaintext {

// Renders markup and fails the test instead of reading any file it names.
class NoResources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &url) override {
        ADD_FAILURE() << "a tooltip would load " << url.toString().toStdString();
        return {};
    }
};

// The text a tooltip shows, as the toolkit reads it, isolate marks and all.
inline QString markedToolTip(const QString &tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    NoResources document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The words a tooltip shows.
inline QString shownToolTip(const QString &tip) { return quaylet::withoutIsolates(markedToolTip(tip)); }

// A tooltip the toolkit reads as rich text must be the escaped form.
inline bool safeToolTip(const QString &tip) {
    if (!Qt::mightBeRichText(tip)) return true;
    const QString open = QStringLiteral("<p style='white-space:pre-wrap'>");
    const QString close = QStringLiteral("</p>");
    if (!tip.startsWith(open) || !tip.endsWith(close)) return false;
    const QString inner = tip.mid(open.size(), tip.size() - open.size() - close.size());
    return !inner.contains(QLatin1Char('<')) && !inner.contains(QLatin1Char('>'));
}

struct Findings {
    int tooltipsNaming = 0; // tooltips that show `marker`
};

inline void checkToolTip(const QString &where, const QString &tip, const QString &marker, Findings &found) {
    if (tip.isEmpty()) return;
    EXPECT_TRUE(safeToolTip(tip)) << where.toStdString() << " tooltip: " << tip.left(200).toStdString();
    if (shownToolTip(tip).contains(marker)) ++found.tooltipsNaming;
}

// Every label plain, every tooltip (of widgets, of the entries of item views
// and of history rows) safe; counts the tooltips that show `marker`, a piece
// of the hostile text as it must read.
inline Findings walk(QWidget *root, const QString &marker) {
    Findings found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
        checkToolTip(where, w->toolTip(), marker, found);
        EXPECT_FALSE(w->accessibleName().contains(QStringLiteral("<p style"))) << where.toStdString();
        EXPECT_EQ(w->accessibleName(), quaylet::withoutIsolates(w->accessibleName())) << where.toStdString();
        EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("<p style"))) << where.toStdString();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << where.toStdString() << " in " << (w->parentWidget() ? w->parentWidget()->objectName().toStdString() : "")
                << ": " << label->text().left(80).toStdString();
        }
        QAbstractItemModel *model = nullptr;
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) model = view->model();
        if (auto *box = qobject_cast<QComboBox *>(w)) model = box->model();
        if (model) {
            for (int row = 0; row < model->rowCount(); ++row) {
                checkToolTip(where + QStringLiteral(" row"), model->index(row, 0).data(Qt::ToolTipRole).toString(), marker,
                             found);
            }
        }
        if (auto *history = qobject_cast<quaylet::HistoryList *>(w)) {
            for (int row = 0; row < history->model()->rowCount(); ++row) {
                const QRect rect = history->visualRect(history->model()->index(row, 0));
                const QPoint overTexts(rect.left() + 60, rect.center().y());
                checkToolTip(where + QStringLiteral(" row"), history->toolTipAt(history->model()->index(row, 0), overTexts),
                             marker, found);
            }
        }
    }
    return found;
}

} // namespace plaintext
