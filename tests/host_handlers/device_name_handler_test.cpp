/*
 * Tests the device channel's deviceName handler, which answers from the first of three
 * DeviceNameSources that gives a non-empty name: a coroutine (the cases call it hostnamed), the
 * PRETTY_HOSTNAME line of a machine-info file, then a plain host-name function; it also tests the
 * shell-style parser for that file.
 */
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/host_handlers/device_name_handler.h"
#include "platform/host_name.h"
#include "tests/support/test_support.h"

using namespace platform;
using testsupport::run;
using testsupport::TempDir;

namespace {

QCoro::Task<std::optional<QString>> answerName(std::optional<QString> name) { co_return name; }
QCoro::Task<std::optional<QString>> failToAnswer() {
    // The throw happens inside the coroutine, so the failure is stored in the task and comes out
    // where the handler awaits it.
    throw std::runtime_error("bus gone");
    co_return std::nullopt;
}

QVariant askDeviceName(DeviceNameSources sources, const QString &method = "deviceName") {
    MethodChannels channels;
    channels.setHostHandler(deviceChannelName, makeDeviceNameHandler(std::move(sources)));
    // Each call gets its own MethodChannels holding only this handler, and passes an argument the
    // handler does not need.
    return run(channels.invokeMethod(deviceChannelName, method, QVariantList{"ignored"}));
}

} // namespace

TEST(DeviceNameHandler, TakesTheFirstNameThatIsThere) {
    const TempDir dir;
    testsupport::writeFile(dir.file("machine-info"), "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ana's Desk\"\n");
    testsupport::writeFile(dir.file("empty-info"), "PRETTY_HOSTNAME=\n");
    const auto pretty = [](std::optional<QString> name) { return [name] { return answerName(name); }; };
    const auto host = [] { return QStringLiteral("ana-desk"); };
    const struct {
        const char *name;
        DeviceNameSources sources;
        QString expected;
    } cases[] = {
        {"hostnamed", {pretty("Ana’s Laptop"), dir.file("machine-info"), host}, "Ana’s Laptop"},
        {"hostnamed empty", {pretty(QString()), dir.file("machine-info"), host}, "Ana's Desk"},
        {"hostnamed silent", {pretty(std::nullopt), dir.file("machine-info"), host}, "Ana's Desk"},
        {"hostnamed failing", {failToAnswer, dir.file("machine-info"), host}, "Ana's Desk"},
        {"no machine-info", {pretty(std::nullopt), dir.file("missing"), host}, "ana-desk"},
        {"empty machine-info", {pretty(std::nullopt), dir.file("empty-info"), host}, "ana-desk"},
    };
    // Empty, missing and failing answers fall through alike: only a non-empty name from the
    // coroutine is used, and the file's empty PRETTY_HOSTNAME= line counts as no name, handing
    // over to the host name.
    for (const auto &c : cases) {
        const QVariant answer = askDeviceName(c.sources);
        EXPECT_EQ(answer.typeId(), QMetaType::QString) << c.name;
        EXPECT_EQ(answer.toString(), c.expected) << c.name;
    }
}

TEST(DeviceNameHandler, OtherMethodsAreNotImplemented) {
    for (const char *method : {"receivingStopped", "DeviceName", "hostName"}) {
        EXPECT_THROW(askDeviceName(DeviceNameSources{}, method), MissingHandlerError) << method;
    }
}

TEST(MachineInfo, PrettyNameIsReadWithShellQuoting) {
    const struct {
        QByteArray contents;
        std::optional<QString> expected;
    } cases[] = {
        {"PRETTY_HOSTNAME=Studio\n", "Studio"},
        {"PRETTY_HOSTNAME=\"Ana's \\\"Big\\\" Mac\"\n", "Ana's \"Big\" Mac"},
        {"PRETTY_HOSTNAME='Back\\slash'\n", "Back\\slash"},
        {"PRETTY_HOSTNAME=Two\\ Words", "Two Words"},
        {"PRETTY_HOSTNAME=\"Ünïcödé 机器\"", "Ünïcödé 机器"},
        {"PRETTY_HOSTNAME=First\nPRETTY_HOSTNAME=Second\n", "Second"},
        {"#PRETTY_HOSTNAME=Commented\nDEPLOYMENT=home\n", std::nullopt},
        {"PRETTY_HOSTNAME=\"\"\n", std::nullopt},
        {"", std::nullopt},
    };
    // Double quotes allow backslash escapes, single quotes keep a backslash as it is, an unquoted
    // backslash escapes the space, the last assignment wins, and a commented or empty-quoted line
    // gives no name.
    for (const auto &c : cases) {
        EXPECT_EQ(parseMachineInfoPrettyName(c.contents), c.expected) << c.contents.toStdString();
    }
}
