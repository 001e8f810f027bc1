#include "hostprint/print_job.h"

#include "core/device_text.h"
#include "core/message_log.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "core/terminal_view.h"
#include "hostprint/graphics_picture.h"
#include "hostprint/transparent.h"
#include "hostprint/transparent_state.h"
#include "platform/print_spool.h"
#include "platform/profile.h"
#include "platform/temp_files.h"
#include "resources/strings.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// A stopped job waits this many status ticks for a following job to
// append to the same file before the file is printed.
constexpr int PrintJobRestTicks = 5;
constexpr int ProfileValueSize = 64;
constexpr plat::Colour PrintNoticeColour = plat::MakeColour(255, 0, 255);
// The print bytes not yet written to the job's file, Transparent.printCount
// of them.
std::array<std::uint8_t, 4096> printData;

void ReportSpoolFailure(const std::string& text) {
    MessageLogAppend(text);
}

void DrawPrintNotice() {
    // The program's string table is fixed: the text is looked up once.
    static const std::string text = LoadString(5);
    View().DrawTextRun(10 * Screen.CellWidth + 1, Screen.ScreenRows * Screen.CellHeight,
                       reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                       PrintNoticeColour, Settings.colours.background);
}

// With the spooler on, a temporary file handed to the print system once
// the job ends; else the printer port.
void OpenPrintFile() {
    const std::string spooler = plat::PrintProfileString("windows", "spooler", ProfileValueSize,
                                                         plat::SystemProfilePath());
    if (IsYes(spooler)) {
        Transparent.PrintFile = plat::CreateTempFile("MRX", Transparent.PrintFileName);
        return;
    }
    Transparent.PrintFileName = "lpt1";
    Transparent.PrintFile = plat::OpenPrintOutput(Transparent.PrintFileName);
}

void StartPrinting() {
    if (Transparent.PrintFile == -1) {
        Transparent.printWriteFailed = false;
        plat::StartPrintSettings();
        OpenPrintFile();
        if (Transparent.PrintFile == -1) {
            plat::EndPrintSettings();
            if (Transparent.PrintFileName.empty()) {
                MessageLogAppend("Cannot create a print file in " + plat::TempDirectory());
            } else {
                MessageLogAppend("Cannot open print file " + Transparent.PrintFileName);
                if (!plat::IsPrinterPortName(Transparent.PrintFileName))
                    plat::DeleteFile(Transparent.PrintFileName);
            }
            return;
        }
    }
    Transparent.PrintJobEnded = 0;
    Transparent.PrintJobTicks = 0;
    Transparent.TransparentSession = SessionPrinting;
    DrawPrintNotice();
}

void StopPrinting() {
    if (Transparent.TransparentSession != SessionPrinting) return;
    FlushPrintData();
    Transparent.TransparentSession = SessionNone;
    Transparent.PrintJobEnded = 1;
    Transparent.PrintJobTicks = 0;
}

void ClosePrintFile() {
    const int file = Transparent.PrintFile;
    Transparent.PrintFile = -1;
    Transparent.PrintJobEnded = 0;
    Transparent.PrintJobTicks = 0;
    if (plat::IsPrinterPortName(Transparent.PrintFileName)) {
        plat::EndPrintSettings();
        plat::ClosePrintOutput(file, ProgramName, ReportSpoolFailure);
        return;
    }
    plat::ClosePrintOutput(file, ProgramName, nullptr);
    // The print system queues the job itself: no empty document is needed
    // to wake it, which would only print a blank page or overwrite a PDF.
    const DeviceParts printer = SplitDeviceText(ReadDeviceText(plat::PrintProfileString));
    plat::EndPrintSettings();
    plat::SpoolFile(printer.device, printer.port, ProgramName, Transparent.PrintFileName,
                    ReportSpoolFailure);
}

} // namespace

void AddPrintByte(std::uint8_t byte) {
    // Only bytes of a running job go to paper: text before ESC [ 5 i or
    // after ESC [ 4 i in the same write is display text.
    if (Transparent.TransparentSession != SessionPrinting) return;
    if (Transparent.printCount == printData.size()) FlushPrintData();
    printData[Transparent.printCount++] = byte;
}

void AddPrintRun(const std::uint8_t* bytes, std::size_t count) {
    if (Transparent.TransparentSession != SessionPrinting) return;
    // By pointer, a buffer's room at a time: the same writes as byte by byte.
    const std::uint8_t* at = bytes;
    const std::uint8_t* const end = bytes + count;
    while (at < end) {
        if (Transparent.printCount == printData.size()) FlushPrintData();
        std::uint8_t* const to = printData.data() + Transparent.printCount;
        const std::uint8_t* const stop =
            at + std::min<std::size_t>(printData.size() - Transparent.printCount,
                                       static_cast<std::size_t>(end - at));
        std::transform(at, stop, to, [](std::uint8_t b) { return std::uint8_t(b & 0x7F); });
        Transparent.printCount += static_cast<std::size_t>(stop - at);
        at = stop;
    }
}

void FlushPrintData() {
    if (Transparent.printCount > 0 && Transparent.PrintFile != -1) {
        const int written = plat::WritePrintOutput(
            Transparent.PrintFile, printData.data(), Transparent.printCount);
        if (written < 0 && !Transparent.printWriteFailed) {
            Transparent.printWriteFailed = true;
            MessageLogAppend("Error writing print file " + Transparent.PrintFileName);
        }
    }
    Transparent.printCount = 0;
}

void AbandonPrintFile() {
    if (Transparent.PrintFile == -1) return;
    // What a port mapped onto a file has had so far stays in it.
    FlushPrintData();
    plat::EndPrintSettings();
    plat::DiscardPrintOutput(Transparent.PrintFile);
    if (!plat::IsPrinterPortName(Transparent.PrintFileName))
        plat::DeleteFile(Transparent.PrintFileName);
    Transparent.PrintFile = -1;
}

void PrinterControl(std::uint8_t code) {
    switch (code) {
    case '4':
        StopPrinting();
        break;
    case '5':
        StartPrinting();
        break;
    case '6':
        Transparent.TransparentDisplayMode = DisplayOff;
        break;
    case '7':
        Transparent.TransparentDisplayMode = DisplayText;
        break;
    default:
        break;
    }
}

void EndTransparentSession() {
    StopPrinting();
    EndPicture();
    Transparent.TransparentSession = SessionNone;
    Transparent.heldCount = 0;
    Transparent.crPending = false;
}

void FinishPrintJob() {
    if (!Transparent.PrintJobEnded) return;
    if (++Transparent.PrintJobTicks < PrintJobRestTicks) return;
    ClosePrintFile();
}

void FinishPrintJobNow() {
    StopPrinting();
    if (Transparent.PrintFile != -1) ClosePrintFile();
}
