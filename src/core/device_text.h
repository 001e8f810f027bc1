// The "device" setting that names the printer: where it is read and how
// it splits into its parts.
#pragma once

#include <string>
#include <string_view>

// Room for the "device" text: a PDF path is longer than a Windows port name.
inline constexpr int DeviceTextLimit = 1023;

// Reads one profile value with an empty default.
using ProfileValueReader = std::string (*)(std::string_view section, std::string_view key,
                                           int size, const std::string& file);

// The program's "device" key, else the system profile's (section "windows"),
// read with 'read' (plain profile reads unless another is given).
std::string ReadDeviceText(ProfileValueReader read = nullptr);
// "device,driver,port": parts missing from the text are absent; the port is
// the rest of the text after the second comma, so a file path keeps its commas.
struct DeviceParts {
    bool hasDevice = false, hasDriver = false, hasPort = false;
    std::string device, driver, port;
};
DeviceParts SplitDeviceText(const std::string& text);
