#pragma once

#include "app/devices/ble_discovery.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace testsupport {

// An identity as a device publishes it: the compact JSON text with the
// device's id, name and expiry.
inline quaylet::BleIdentity identityOf(const QString &name, const QString &id,
                                       const QDateTime &expiresAt = QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC)) {
    nlohmann::ordered_json json;
    json["deviceId"] = id.toStdString();
    json["deviceName"] = name.toStdString();
    json["platform"] = "linux";
    json["port"] = 42443;
    json["expiresAt"] = expiresAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    return {name, QString::fromStdString(json.dump())};
}

inline QString deviceNameIn(const QString &identityJson) {
    return QString::fromStdString(nlohmann::ordered_json::parse(identityJson.toStdString()).value("deviceName", ""));
}

// Stands in for the identity record's validation: a JSON object with a device
// id that has not expired by `clock`.
inline QString validateTestIdentity(const QString &text, const platform::Clock &clock) {
    const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("deviceId") || !json["deviceId"].is_string()) {
        throw platform::FormatError(QStringLiteral("This is not a valid Quaylet receiver QR code."));
    }
    const QDateTime expires = QDateTime::fromString(QString::fromStdString(json.value("expiresAt", "")), Qt::ISODateWithMs);
    if (!expires.isValid() || expires <= clock.now()) {
        throw platform::FormatError(QStringLiteral("This receiver identity has expired. Show a new QR code."));
    }
    return QString::fromStdString(json.dump());
}

} // namespace testsupport
