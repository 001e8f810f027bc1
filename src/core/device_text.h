// The "device" setting that names the printer: where it is read and how
// it splits into its parts.
#pragma once

#include <string>

// Room for the "device" text: a PDF path is longer than a Windows port name.
inline constexpr int DeviceTextLimit = 1023;

// The program's "device" key, else the system profile's (section "windows").
std::string ReadDeviceText();
// "device,driver,port": parts missing from the text are absent; the port is
// the rest of the text after the second comma, so a file path keeps its commas.
struct DeviceParts {
    bool hasDevice = false, hasDriver = false, hasPort = false;
    std::string device, driver, port;
};
DeviceParts SplitDeviceText(const std::string& text);
