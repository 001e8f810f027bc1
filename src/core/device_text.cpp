/*
 * Reads one comma-separated setting from two places in turn and cuts it at its first two commas;
 * the has flags tell an absent part from an empty one.
 */
#include "core/device_text.h"

#include "core/settings.h"
#include "platform/profile.h"

namespace {

std::string PlainRead(std::string_view section, std::string_view key, int size,
                      const std::string& file) {
    return plat::GetPrivateProfileString(section, key, "", size, file);
}

} // namespace

std::string ReadDeviceText(ProfileValueReader read) {
    if (read == nullptr) read = PlainRead;
    std::string text = read(ProgramName, "device", DeviceTextLimit + 1, Settings.iniPath);
    // A key that is present but empty reads like a missing one, so it too falls back to the system
    // profile.
    if (text.empty()) text = read("windows", "device", DeviceTextLimit + 1, plat::SystemProfilePath());
    return text;
}

DeviceParts SplitDeviceText(const std::string& text) {
    DeviceParts parts;
    if (text.empty()) return parts;
    const std::size_t first = text.find(',');
    parts.hasDevice = true;
    parts.device = text.substr(0, first);
    if (first == std::string::npos) return parts;
    const std::size_t second = text.find(',', first + 1);
    parts.hasDriver = true;
    // In "A,,B" the commas stand at 1 and 2, so the length is 0: the driver is present but empty.
    parts.driver = text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                      : second - first - 1);
    if (second == std::string::npos) return parts;
    parts.hasPort = true;
    parts.port = text.substr(second + 1);
    return parts;
}
