// Printer device contexts on the system's print support: a document of
// pages with text drawn at device positions in the printer's default font,
// a fixed-pitch face at 10 points.
//
// A printer is named by three texts, as the program's "device" setting holds
// them: device, driver and port. The port names a PDF file when it begins
// with "FILE:" (the path follows) or ends in ".pdf" (letter case ignored);
// the file is written at the end of the document. Otherwise the device names
// a print queue as the system lists it; an empty device (or none at all) is
// the system's default printer. The driver is kept for the record only.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

using PrinterHandle = int;
inline constexpr PrinterHandle NoPrinter = 0;

struct PrinterNames {
    std::string device, driver, port;
};

// The PDF path that a port names, or nothing when the port is no file.
std::optional<std::string> PdfPathOfPort(const std::string& port);

// NoPrinter when the names lead to no printer (unknown queue, no default).
// Null pointers are absent names.
PrinterHandle CreatePrinterDC(const char* driver, const char* device, const char* port);
void DeletePrinterDC(PrinterHandle dc);
bool IsPrinterDC(PrinterHandle dc);

// Metrics of the default font in device units.
TextMetrics GetPrinterTextMetrics(PrinterHandle dc);
// The printable area in device units, origin at its top left.
Rect GetPrinterPageArea(PrinterHandle dc);
// Device units per inch.
int GetPrinterDotsPerInch(PrinterHandle dc);

// The document escapes: STARTDOC returns a positive value on success, the
// others 1 on success and a negative value otherwise.
int StartPrinterDocument(PrinterHandle dc, const std::string& documentName);
int PrinterNewFrame(PrinterHandle dc);
int EndPrinterDocument(PrinterHandle dc);
// Bytes of ISO 8859-1 at (x, y), the top left of the text; control bytes are
// printed as blanks.
void PrinterTextOut(PrinterHandle dc, int x, int y, const std::uint8_t* bytes, std::size_t count);
// Draws the part 'area' of the window, as it is shown, scaled into 'target'
// (device units).
void PrinterDrawWindowArea(PrinterHandle dc, WindowHandle window, const Rect& area,
                           const Rect& target);

// The printer setup dialog, opened on 'dc' (the previous choice) or, for
// NoPrinter, on the system's default printer. On OK returns a new device
// context for the chosen printer and its settings with its names; 'dc' is
// left alone either way.
struct PrinterChoice {
    PrinterHandle dc = NoPrinter;
    PrinterNames names;
};
std::optional<PrinterChoice> PrinterSetupDialog(WindowHandle owner, PrinterHandle dc);
// The names of the printer a device context prints to.
PrinterNames NamesOfPrinterDC(PrinterHandle dc);

// Tests answer the setup dialog: the responder gets the names of the printer
// the dialog opens on, may change them and returns true for OK.
using PrinterSetupResponder = std::function<bool(PrinterNames& names)>;
void SetPrinterSetupResponder(PrinterSetupResponder responder); // empty: real dialog
int LivePrinterDCCount();

} // namespace plat
