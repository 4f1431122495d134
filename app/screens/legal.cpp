/*
 * Builds the privacy and legal page that is pushed onto a navigation stack: a title bar with a
 * back button, then a scroll area whose centred column holds a website button, an optional version
 * line and the statement, laid out from a list of items. The back button, Escape and Alt+Left all
 * call leave, which pops the page only while it is on top. The free functions open this page, the
 * app's website, or a folder in the file manager, and each returns early, or false, when the stack
 * or the opener is missing.
 */
#include "app/screens/legal.h"

#include "app/build_settings.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/toolkit_labels.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/navigation_stack.h"
#include "platform/url_opener.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quaylet {

namespace {

// Upper bound of the text column's width; past it, the two centring stretches share the rest of
// the row.
constexpr int contentWidth = 720;
constexpr QRgb headingInk = 0xFF101A2F;
constexpr QRgb bodyInk = 0xFF5E6A82;

// The statement, top to bottom. A heading starts a section; a bullet is a
// titled paragraph; a paragraph with no title is plain body text.
struct Item {
    // The kind picks font size, weight and spacing in addStatement: largeTitle and heading use
    // only the title, paragraph only the body, bullet both.
    enum Kind { largeTitle, heading, bullet, paragraph } kind;
    QString title;
    QString body;
};

// Built on each call, so the contact, jurisdiction and page address come from the build settings;
// the last two paragraphs fill their %1 and %2 with them.
QList<Item> statement() {
    const QString contact = appContactEmail();
    const QString jurisdiction = appJurisdiction();
    // QUrl::resolved follows relative-reference rules: "privacy" is appended when the site's path
    // ends in a slash, and otherwise replaces the path's last segment.
    const QString privacyPage = appWebsite().resolved(QUrl(QStringLiteral("privacy"))).toString();
    return {
        {Item::largeTitle, QStringLiteral("Privacy"), {}},
        {Item::paragraph, {},
         QStringLiteral("Quaylet moves files directly between your own devices on your local network. There is no "
                        "account, no sign-in and no server of ours in between: nothing you send is uploaded to us, and "
                        "the app contains no analytics, telemetry, advertising or tracking by anyone else.")},
        {Item::heading, QStringLiteral("What the app accesses, and why"), {}},
        {Item::bullet, QStringLiteral("Local network"),
         QStringLiteral("Files go straight to the device you choose, over an encrypted TLS connection pinned to the "
                        "certificate found on that device. They never pass through a server.")},
        {Item::bullet, QStringLiteral("Camera"),
         QStringLiteral("Used only to scan a receiver's QR code. Nothing is recorded or stored.")},
        {Item::bullet, QStringLiteral("Bluetooth"),
         QStringLiteral("Used only to discover nearby devices running Quaylet. Files never travel over Bluetooth.")},
        {Item::bullet, QStringLiteral("Notifications"),
         QStringLiteral("On Android, one notification shows while a transfer runs with the app in the background, so "
                        "that a long transfer is not cut short. Nothing else is ever posted.")},
        {Item::bullet, QStringLiteral("Photos and files"),
         QStringLiteral("Read only so that you can choose what to send. Your library is neither scanned nor uploaded.")},
        {Item::bullet, QStringLiteral("Storage"),
         QStringLiteral("On a computer, received files stay in the folder you chose. On a phone they stay in the app's "
                        "own folder until you delete or move them; received images and videos are also filed into a "
                        "photo album named Quaylet, and on Android documents and anything that arrived inside a folder "
                        "are also copied into a Quaylet folder under Downloads, which any app can read.")},
        {Item::heading, QStringLiteral("What is stored on your device"), {}},
        {Item::bullet, QStringLiteral("Device identity"),
         QStringLiteral("A random device id, the device name you chose and a TLS certificate made on this device, kept "
                        "until you reset the connection, so that other devices can find and verify this one.")},
        {Item::bullet, QStringLiteral("Paired devices"),
         QStringLiteral("The names, addresses and certificate fingerprints of your paired devices, kept until you "
                        "remove them from the Devices list or reset this device's connection.")},
        {Item::bullet, QStringLiteral("Transfer state"),
         QStringLiteral("An identifier of a transfer in progress, so that an interrupted transfer resumes instead of "
                        "starting over.")},
        {Item::bullet, QStringLiteral("Received files"),
         QStringLiteral("On a computer, received files stay in the folder you chose after the app is removed. On a "
                        "phone the app's own folder goes with the app, while copies already moved out (the album, the "
                        "Downloads folder) stay. On Android the system backup can include the app's folder unless "
                        "backup is turned off for the app.")},
        {Item::heading, QStringLiteral("Sharing"), {}},
        {Item::paragraph, {},
         QStringLiteral("We never receive your data, so we neither sell it, share it nor pass it on. Files go only to "
                        "the device you pick, on your own network.")},
        {Item::heading, QStringLiteral("Disclaimer"), {}},
        {Item::paragraph, {},
         QStringLiteral("Quaylet is provided as it is, without warranties of any kind, including fitness for a "
                        "particular purpose. You use it at your own risk and are responsible for what you send and over "
                        "which networks.")},
        {Item::paragraph, {},
         QStringLiteral("Transfers depend on your local network and on the receiving device keeping the app open. They "
                        "can fail or be interrupted, and resume only while the receiver still holds its partial copies. "
                        "Do not let Quaylet be the only copy of anything important.")},
        {Item::paragraph, {},
         QStringLiteral("Quaylet is not affiliated with, endorsed or sponsored by Apple, Google or any device maker; "
                        "their product names are used only to describe compatibility.")},
        {Item::paragraph, {},
         QStringLiteral("As far as the law permits, the operator is not liable for lost or corrupted files, missed "
                        "transfers or indirect loss. Rights that cannot be limited by law are not limited.")},
        {Item::heading, QStringLiteral("Contact"), {}},
        {Item::paragraph, {},
         QStringLiteral("Questions and requests about this statement go to the developer at %1.").arg(contact)},
        {Item::paragraph, {},
         QStringLiteral("This statement is governed by the law of %1. It applies on every platform Quaylet runs on, may "
                        "change with the app, always ships with it, and is published at %2.")
             .arg(jurisdiction, privacyPage)},
    };
}

// Plain text, so markup characters in the content show literally; selectable by mouse so the
// statement can be copied. name() writes the ink without its alpha.
QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, QRgb ink, QWidget *parent) {
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(ink).name()));
    return label;
}

// Body text with generous line spacing.
QLabel *body(const QString &content, QWidget *parent) {
    // Starts from text for the font, ink and wrapping, then switches to rich text only to get the
    // 150% line height; the content is HTML-escaped first, so characters such as < and & still
    // show as written.
    QLabel *label = text(QString(), 14, QFont::Normal, bodyInk, parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<p style=\"line-height:150%\">%1</p>").arg(content.toHtmlEscaped()));
    return label;
}

void addStatement(QVBoxLayout *column, QWidget *parent) {
    // Starts as largeTitle so that a paragraph right after the title gets no extra gap. The
    // spacings are added to the column's own 4 px: the third item, a heading after a paragraph,
    // gets 20 px more above it.
    Item::Kind previous = Item::largeTitle;
    for (const Item &item : statement()) {
        switch (item.kind) {
        case Item::largeTitle:
            column->addWidget(text(item.title, 26, QFont::Bold, headingInk, parent));
            column->addSpacing(4);
            break;
        case Item::heading:
            column->addSpacing(20);
            column->addWidget(text(item.title, 17, QFont::Bold, headingInk, parent));
            break;
        case Item::bullet:
            column->addSpacing(6);
            column->addWidget(text(item.title, 14, QFont::Bold, headingInk, parent));
            column->addWidget(body(item.body, parent));
            break;
        case Item::paragraph:
            // Only a paragraph that follows another paragraph is pushed apart; after a heading or
            // a bullet it follows directly.
            if (previous == Item::paragraph) column->addSpacing(6);
            column->addWidget(body(item.body, parent));
            break;
        }
        previous = item.kind;
    }
}

} // namespace

// Version "2.1" and build "57" give "Quaylet 2.1 (build 57)"; an empty build drops the
// parenthesis; an empty version gives nullopt, and the page then shows no version label.
std::optional<QString> legalVersionLine(const QString &version, const QString &buildNumber) {
    if (version.isEmpty()) return std::nullopt;
    QString line = QStringLiteral("Quaylet ") + version;
    if (!buildNumber.isEmpty()) line += QStringLiteral(" (build %1)").arg(buildNumber);
    return line;
}

// Delegates with the version and build number from the build settings; the second constructor
// takes the line as given.
LegalPage::LegalPage(platform::UrlOpener *opener, QWidget *parent)
    : LegalPage(opener, legalVersionLine(appVersion(), appBuildNumber()), parent) {}

LegalPage::LegalPage(platform::UrlOpener *opener, std::optional<QString> versionLine, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legalPage"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("legalTitleBar"));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 8, 16, 8);
    // Kept as a member because showEvent sets its tooltip and may give it the focus.
    back_ = new QToolButton(titleBar);
    back_->setObjectName(QStringLiteral("legalBack"));
    back_->setAutoRaise(true);
    back_->setFixedSize(40, 40);
    back_->setIconSize(QSize(24, 24));
    back_->setIcon(icons::toIcon(icons::Icon::arrowBack, 24, QColor::fromRgba(headingInk)));
    connect(back_, &QToolButton::clicked, this, &LegalPage::leave);
    titleRow->addWidget(back_);
    // Without wrapping and with stretch 1, the title keeps one line and takes the width the back
    // button leaves.
    QLabel *heading = text(QString::fromLatin1(title), 20, QFont::DemiBold, headingInk, titleBar);
    heading->setObjectName(QStringLiteral("legalTitle"));
    heading->setWordWrap(false);
    titleRow->addWidget(heading, 1);
    page->addWidget(titleBar);

    auto *scroll = new QScrollArea(this);
    // With a resizable widget and no horizontal scroll bar, the content's width follows the
    // viewport, so the labels wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's text scrolls by keyboard from here: the stop shows a ring.
    new FocusHome(scroll, 12);
    // Created without a parent; setWidget reparents it into the scroll area, which then owns it.
    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 8, 24, 32);
    auto *columnBox = new QWidget(content);
    columnBox->setMaximumWidth(contentWidth);
    auto *column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Stretch 1 on each side against 100 for the column lets the column take almost all the width
    // until it reaches contentWidth: with 952 px inside the margins, the column stops at 720 and
    // each side gets 116.
    centring->addStretch(1);
    centring->addWidget(columnBox, 100);
    centring->addStretch(1);

    const QString address = appWebsite().toString();
    website_ = new QPushButton(icons::toIcon(icons::Icon::language, 18, QColor::fromRgba(0xFF326BFF)), address, columnBox);
    website_->setObjectName(QStringLiteral("legalWebsite"));
    website_->setProperty("variant", QStringLiteral("outlined"));
    website_->setAccessibleName(address);
    // The opener pointer is captured by value and the result is dropped; with no opener the click
    // does nothing.
    connect(website_, &QPushButton::clicked, this, [opener] { openAppWebsite(opener); });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(website_);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    // With no version line the column goes straight from the button row to the statement.
    if (versionLine) {
        QLabel *version = text(*versionLine, 12, QFont::Normal, bodyInk, columnBox);
        version->setObjectName(QStringLiteral("legalVersion"));
        column->addWidget(version);
    }
    column->addSpacing(16);
    addStatement(column, columnBox);
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    // Shortcuts, so that they work whichever control of the page has the focus.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        // WidgetWithChildrenShortcut fires only while the focus is on the page or one of its
        // descendants, which is why showEvent moves the focus onto the page.
        auto *shortcut = new QShortcut(keys, this, this, &LegalPage::leave);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
}

// Popping only when this page is on top means a repeated leave, or one made while another page
// covers this one, changes nothing; with no stack it does nothing.
void LegalPage::leave() {
    NavigationStack *stack = NavigationStack::of(this);
    if (stack && stack->top() == this) stack->pop();
}

void LegalPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    const LocalizationScope *scope = LocalizationScope::enclosing(this);
    // Set on every show from the enclosing localization scope, with "en" when there is none; the
    // accessible name copies the tooltip so that assistive tools read the same label.
    back_->setToolTip(toolkitLabels(scope ? QStringView(scope->localeName()) : QStringView(u"en")).back);
    back_->setAccessibleName(back_->toolTip());
    // The focus moves onto the page (it may have been on the home screen
    // below), so Escape works without a click.
    if (!isAncestorOf(QApplication::focusWidget())) back_->setFocus(Qt::OtherFocusReason);
}

// Finishes at once without pushing when the context has no stack; otherwise it completes when the
// awaited push does.
QCoro::Task<void> openLegalPage(QWidget *context, platform::UrlOpener *opener) {
    NavigationStack *stack = NavigationStack::of(context);
    if (!stack) co_return;
    co_await stack->push(new LegalPage(opener));
}

// A null opener yields false without any call; otherwise the opener's own result is returned.
bool openAppWebsite(platform::UrlOpener *opener) { return opener && opener->openUrl(appWebsite()); }

// The path is taken by value: coroutine parameters are copied into the coroutine's frame, so the
// string outlives the caller's across the co_await.
QCoro::Task<bool> openFolderInFileManager(platform::UrlOpener *opener, QString path) {
    // Everything is rejected before any call: a relative path such as "docs", an empty path, or a
    // path to a file rather than a directory gives false.
    if (!opener || path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo(path).isDir()) co_return false;
    const QUrl url = QUrl::fromLocalFile(path);
    bool shown = false;
    try {
        // An invalid URL skips openUrl and falls through to the open command.
        shown = url.isValid() && opener->openUrl(url);
    } catch (...) {
        // A failing opener counts as one that could not show the folder.
    }
    if (shown) co_return true;
    // The fallback counts an exit code of 0 as shown; an exception from the awaited command
    // surfaces at the co_await and is caught here, which gives false.
    try {
        co_return co_await opener->runOpenCommand(path) == 0;
    } catch (...) {
        co_return false;
    }
}

} // namespace quaylet
