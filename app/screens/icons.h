#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

namespace quaylet::icons {

// Code points of the Material Design icon font that the screens draw.
enum class Icon : char16_t {
    apps = 0xE5C3,
    image = 0xE3F4,
    movie = 0xE02C,
    description = 0xE873,
    audiotrack = 0xE3A1,
    insertDriveFile = 0xE24D,
    photo = 0xE410,
    videocam = 0xE04B,
    photoAlbum = 0xE411,
    folder = 0xE2C7,
    moveToInbox = 0xE168,
    devices = 0xE1B1,
    swapVert = 0xE8D5,
    errorOutline = 0xE001,
    close = 0xE5CD,
    check = 0xE5CA,
    // The home screen's chrome: menus, tab bars, app bars and the privacy page.
    moreVert = 0xE5D4,
    addPhotoAlternate = 0xE43E,
    gridView = 0xE9B0,
    viewList = 0xE8EF,
    qrCode = 0xEF6B,
    edit = 0xE3C9,
    privacyTip = 0xF0DC,
    language = 0xE894,
    sensors = 0xE51E,
    sensorsOff = 0xE51F,
    selectAll = 0xE162,
    deselect = 0xEBB6,
    deleteOutline = 0xE92E,
    driveFileMove = 0xE675,
    // Pairing: the Devices pane, the device dialogs and the scanner page.
    bluetooth = 0xE1A7,
    bluetoothConnected = 0xE1A8,
    bluetoothSearching = 0xE1AA,
    lan = 0xEB2F,
    android = 0xE859,
    phoneIphone = 0xE325,
    desktopMac = 0xE30B,
    desktopWindows = 0xE30C,
    terminal = 0xEB8E,
    devicesOther = 0xE337,
    checkCircle = 0xE86C,
    link = 0xE157,
    restartAlt = 0xF053,
    refresh = 0xE5D5,
    chevronRight = 0xE5CC,
    chevronLeft = 0xE5CB,
    networkCheck = 0xE640,
    arrowBack = 0xE5C4,
    // Sending: the send pane, the media grid and the history.
    error = 0xE000,
    fileUpload = 0xE2C6,
    history = 0xE889,
    createNewFolder = 0xE2CC,
    send = 0xE163,
    computer = 0xE30A,
    lock = 0xE897,
    brokenImage = 0xE3AD,
    // The Transfers pane and the add-Sync dialog.
    sync = 0xE627,
    add = 0xE145,
    clearAll = 0xE0B8,
    // The received-files browser and the send bar.
    folderOpen = 0xE2C8,
    photoLibrary = 0xE413,
};

// The font file shipped by the system's icon font package.
QString iconFontPath();

// Registers the icon font with the application once; false when the file is
// missing or unreadable (icons then show as empty boxes, which the gallery's
// glyph check reports).
bool loadIconFont();

QFont iconFont(int pixelSize);
QString glyph(Icon icon);

// A label showing one icon in `color` (no colour: the label's palette).
QLabel *iconLabel(Icon icon, int pixelSize, QColor color = {}, QWidget *parent = nullptr);
QIcon toIcon(Icon icon, int pixelSize, QColor color);
// The same, drawn in `disabledColor` while its control is disabled.
QIcon toIcon(Icon icon, int pixelSize, QColor color, QColor disabledColor);

} // namespace quaylet::icons
