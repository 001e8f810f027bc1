// The printer every print goes to: the one chosen with the Printer command
// while the program runs, else the one the "device" settings name.
#pragma once

#include "core/device_text.h"
#include "platform/printer.h"

#include <string>

struct PrinterSetupRecord {
    plat::PrinterHandle dc = plat::NoPrinter; // made by the setup dialog, kept until close
};

extern PrinterSetupRecord PrinterSetup;
extern int PrinterSetupDone; // 1 while PrinterSetup.dc is the printer of every print

struct PrinterDC {
    plat::PrinterHandle dc = plat::NoPrinter; // NoPrinter: no printer could be made
    bool mustDelete = false;                  // false for the setup's own context
};

PrinterDC OpenPrinterDC();
// Deletes the context when the caller owns it.
void ClosePrinterDC(const PrinterDC& printer);
