#include "shell/printer_access.h"

#include "platform/profile.h"
#include "shell/settings.h"

PrinterSetupRecord PrinterSetup;
int PrinterSetupDone = 0;

std::string ReadDeviceText() {
    std::string text = plat::GetPrivateProfileString(ProgramName, "device", "", DeviceTextLimit + 1,
                                                     Settings.iniPath);
    if (text.empty()) text = plat::GetProfileString("windows", "device", "", DeviceTextLimit + 1);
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
    parts.driver = text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                      : second - first - 1);
    if (second == std::string::npos) return parts;
    parts.hasPort = true;
    parts.port = text.substr(second + 1);
    return parts;
}

PrinterDC OpenPrinterDC() {
    if (PrinterSetupDone == 1 && plat::IsPrinterDC(PrinterSetup.dc))
        return {PrinterSetup.dc, false};
    const DeviceParts parts = SplitDeviceText(ReadDeviceText());
    const plat::PrinterHandle dc =
        plat::CreatePrinterDC(parts.hasDriver ? parts.driver.c_str() : nullptr,
                              parts.hasDevice ? parts.device.c_str() : nullptr,
                              parts.hasPort ? parts.port.c_str() : nullptr);
    return {dc, dc != plat::NoPrinter};
}

void ClosePrinterDC(const PrinterDC& printer) {
    if (printer.mustDelete) plat::DeletePrinterDC(printer.dc);
}
