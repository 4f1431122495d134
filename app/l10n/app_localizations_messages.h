/*
 * Keeps the message catalogue as an X-macro: QUAYLET_APP_LOCALIZATIONS_MESSAGES applies a
 * caller-given macro M to each entry, passing the method name and its parenthesized parameter
 * list. Language headers expand it with QUAYLET_DECLARE_MESSAGE_OVERRIDE inside their class body
 * to declare all overrides at once, and each language source file then defines them one by one.
 * Numeric arguments are quint64 and text arguments are const QString references, while most
 * entries take none. Adding a message means one new entry here, a matching virtual in
 * AppLocalizations, and a definition in every language file.
 */
#pragma once

// Every message of the catalogue, once: each language class declares its
// overrides from this list, so the list and AppLocalizations must agree or
// no language compiles.
#define QUAYLET_APP_LOCALIZATIONS_MESSAGES(M) \
    M(actionAccept, ()) \
    M(actionCancel, ()) \
    M(actionChange, ()) \
    M(actionClear, ()) \
    M(actionClose, ()) \
    M(actionConnect, ()) \
    M(actionDelete, ()) \
    M(actionDeny, ()) \
    M(actionDeselectAll, ()) \
    M(actionFiles, ()) \
    M(actionFilesInstead, ()) \
    M(actionFolder, ()) \
    M(actionMoveSelected, ()) \
    M(actionOk, ()) \
    M(actionOpenSettings, ()) \
    M(actionReset, ()) \
    M(actionResume, ()) \
    M(actionSave, ()) \
    M(actionScanNetwork, ()) \
    M(actionSelectAll, ()) \
    M(actionSelectFiles, ()) \
    M(actionSelectFolder, ()) \
    M(actionSend, ()) \
    M(actionTest, ()) \
    M(actionTryAgain, ()) \
    M(androidBackgroundStopped, ()) \
    M(anyDeviceDownload, ()) \
    M(anyDeviceLinux, ()) \
    M(anyDeviceWorks, ()) \
    M(bleHint, ()) \
    M(bleScanning, ()) \
    M(bleTitle, ()) \
    M(bleUnavailable, ()) \
    M(bleWaiting, ()) \
    M(chooseFileFirst, ()) \
    M(connectRequestBody, (const QString &device)) \
    M(connectRequestTitle, ()) \
    M(dateToday, ()) \
    M(dateYesterday, ()) \
    M(deleteFailed, (const QString &error)) \
    M(deleteReceivedMany, ()) \
    M(deleteReceivedOne, (const QString &name)) \
    M(deleteReceivedTitle, (quint64 count)) \
    M(deviceActionHelp, ()) \
    M(deviceGettingReady, ()) \
    M(deviceNameHelper, ()) \
    M(deviceNameHint, ()) \
    M(deviceNameTitle, ()) \
    M(deviceNameUpdated, ()) \
    M(deviceNearbyText, ()) \
    M(deviceNearbyTooltip, ()) \
    M(deviceNetworkText, ()) \
    M(deviceNetworkTooltip, ()) \
    M(devicesTitle, ()) \
    M(expiredRemoved, (quint64 count)) \
    M(filesDeleted, (quint64 count)) \
    M(filterAll, ()) \
    M(filterAudio, ()) \
    M(filterDocs, ()) \
    M(filterQuayletAlbum, ()) \
    M(filterVideos, ()) \
    M(folderEmpty, ()) \
    M(folderFailed, (const QString &error)) \
    M(folderPickTitle, ()) \
    M(folderPickerFailed, ()) \
    M(folderReady, (quint64 count, const QString &folder)) \
    M(identityExpired, ()) \
    M(libraryMore, ()) \
    M(mediaLabelPhoto, ()) \
    M(mediaLabelVideo, ()) \
    M(menuEditDeviceName, ()) \
    M(menuGridView, ()) \
    M(menuListView, ()) \
    M(moveFailed, (const QString &error)) \
    M(moveFailedTitle, ()) \
    M(moveSummaryGallery, (quint64 count)) \
    M(moveSummaryKept, (quint64 count)) \
    M(moveSummaryMoved, (quint64 count)) \
    M(moveToFolder, ()) \
    M(myFilesTitle, ()) \
    M(navReceived, ()) \
    M(navSend, ()) \
    M(navTransfers, ()) \
    M(networkAsked, (const QString &device)) \
    M(networkDevicesTitle, ()) \
    M(networkFailed, ()) \
    M(networkLooking, ()) \
    M(networkNoAnswer, (const QString &device)) \
    M(networkNone, ()) \
    M(networkShort, ()) \
    M(noDevicesYet, ()) \
    M(openFolderFailed, (const QString &error)) \
    M(pairBody, ()) \
    M(pairDone, (const QString &first, const QString &second)) \
    M(pairFailed, (const QString &first, const QString &second)) \
    M(pairNotReady, ()) \
    M(pairTitle, ()) \
    M(peerCertificateChanged, ()) \
    M(peerPinned, (const QString &device)) \
    M(peerPinnedReady, ()) \
    M(peerRemoved, (const QString &device)) \
    M(peerTestOk, (const QString &device)) \
    M(permissionPhotos, ()) \
    M(photoAllow, ()) \
    M(photoAskMessage, ()) \
    M(photoAskTitle, ()) \
    M(photoChooseMore, ()) \
    M(photoLimited, ()) \
    M(photoNoneAlbumMessage, ()) \
    M(photoNoneAlbumTitle, ()) \
    M(photoNoneFilterMessage, ()) \
    M(photoNoneMessage, ()) \
    M(photoNonePhotos, ()) \
    M(photoNoneTitle, ()) \
    M(photoNoneVideos, ()) \
    M(photoOffMessage, ()) \
    M(photoOffTitle, ()) \
    M(photoUnavailableDesk, ()) \
    M(photoUnavailableMessage, ()) \
    M(photoUnavailableTitle, ()) \
    M(pickFailed, (const QString &error)) \
    M(privacyTitle, ()) \
    M(progressPercent, (quint64 percent)) \
    M(readyToConnect, ()) \
    M(receiveCodeOff, ()) \
    M(receiveCodeScan, ()) \
    M(receiveFailed, (const QString &error)) \
    M(receiveHint, ()) \
    M(receiveTitle, ()) \
    M(receivedEmpty, ()) \
    M(receivedEmptyHint, ()) \
    M(receivedSelected, (quint64 count)) \
    M(receivedTitle, ()) \
    M(receivingOff, ()) \
    M(receivingOffNote, ()) \
    M(receivingOffQr, ()) \
    M(receivingOn, ()) \
    M(receivingOnNote, ()) \
    M(receivingUnavailable, ()) \
    M(removeFromList, ()) \
    M(resetAction, ()) \
    M(resetBody, ()) \
    M(resetDone, ()) \
    M(resetFailed, ()) \
    M(resetTitle, ()) \
    M(resumeChooseFiles, ()) \
    M(resumePair, ()) \
    M(scanHint, ()) \
    M(scanTitle, ()) \
    M(selectADevice, ()) \
    M(sendDeviceLabel, ()) \
    M(sendFilesAction, (quint64 count, const QString &size)) \
    M(sendFilesActionNoSize, (quint64 count)) \
    M(sendFindNearby, ()) \
    M(sendNoDevices, ()) \
    M(sendNoFiles, ()) \
    M(sendPopupHint, ()) \
    M(sendToDevice, ()) \
    M(sharedReady, (quint64 count)) \
    M(showReceiveCode, ()) \
    M(syncAdd, ()) \
    M(syncDelete, ()) \
    M(syncDeviceUpdated, (const QString &device)) \
    M(syncRetryScan, (const QString &device)) \
    M(syncTransferred, (const QString &size)) \
    M(syncWholeMedia, ()) \
    M(testingConnection, ()) \
    M(thisDeviceQr, ()) \
    M(tooltipDetailView, ()) \
    M(tooltipOpenFolder, ()) \
    M(tooltipRefresh, ()) \
    M(tooltipThumbnailView, ()) \
    M(transferComplete, (const QString &item, const QString &device)) \
    M(transfersEmpty, ())

// Each entry expands to a const override returning QString. The parameter list travels with its
// own parentheses, so M(folderReady, (quint64 count, const QString &folder)) becomes QString
// folderReady (quint64 count, const QString &folder) const override; and the comma inside never
// splits the macro arguments. override turns any mismatch in name, parameters or constness against
// the base into a compile error. Because the class's vtable refers to every declared override, a
// language file that leaves one undefined fails to link. Entry order only sets declaration order.
#define QUAYLET_DECLARE_MESSAGE_OVERRIDE(name, parameters) QString name parameters const override;
