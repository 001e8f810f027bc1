/*
 * Opens and releases the printer context for a print; mustDelete travels with the handle, so
 * ClosePrinterDC leaves the shared setup context alone.
 */
#include "shell/printer_access.h"

PrinterSetupRecord PrinterSetup;
int PrinterSetupDone = 0;

PrinterDC OpenPrinterDC() {
    if (PrinterSetupDone == 1 && plat::IsPrinterDC(PrinterSetup.dc))
        return {PrinterSetup.dc, false};
    // A part missing from the device text is passed as null, not as an empty string.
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
