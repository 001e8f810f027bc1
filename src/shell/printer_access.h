// The printer every print goes to: the one chosen with the Printer command
// while the program runs, else the one the "device" settings name.
#pragma once

#include "platform/printer.h"

#include <string>

// Room for the "device" text: a PDF path is longer than a Windows port name.
inline constexpr int DeviceTextLimit = 1023;

struct PrinterSetupRecord {
    plat::PrinterHandle dc = plat::NoPrinter; // made by the setup dialog, kept until close
};

extern PrinterSetupRecord PrinterSetup;
extern int PrinterSetupDone; // 1 while PrinterSetup.dc is the printer of every print

struct PrinterDC {
    plat::PrinterHandle dc = plat::NoPrinter; // NoPrinter: no printer could be made
    bool mustDelete = false;                  // false for the setup's own context
};

// The program's "device" key, else the system profile's (section "windows").
std::string ReadDeviceText();
// "device,driver,port": parts missing from the text are absent; the port is
// the rest of the text after the second comma, so a file path keeps its commas.
struct DeviceParts {
    bool hasDevice = false, hasDriver = false, hasPort = false;
    std::string device, driver, port;
};
DeviceParts SplitDeviceText(const std::string& text);

PrinterDC OpenPrinterDC();
// Deletes the context when the caller owns it.
void ClosePrinterDC(const PrinterDC& printer);
