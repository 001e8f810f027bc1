// Printing the clipboard text and the 3270 screen, and the printer setup.
#include "shell/selection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "dialogs/settings_writes.h"
#include "hostprint/graphics_picture.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "shell/printer_access.h"
#include "shell/selection_internal.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr char CR = 0x0D, LF = 0x0A;
constexpr std::uint8_t Blank = 0x20;

// Lines go down the page one line height apart, the first one line height
// from the top. A line wider than the page continues on the next row, and a
// row that would run off the bottom of the page starts a new page, so no
// text is lost off the paper.
class PageWriter {
  public:
    explicit PageWriter(plat::PrinterHandle dc) : dc(dc) {
        const plat::TextMetrics metrics = plat::GetPrinterTextMetrics(dc);
        const plat::Rect page = plat::GetPrinterPageArea(dc);
        lineHeight = std::max(1, metrics.tmHeight + metrics.tmExternalLeading);
        pageHeight = page.Height();
        rowCharacters =
            std::clamp(page.Width() / std::max(1, metrics.tmAveCharWidth), 1, PrintLineSize);
        y = lineHeight;
    }

    // The characters one row of the page holds (at most a print line).
    int RowCharacters() const { return rowCharacters; }

    void DrawLine(const std::uint8_t* bytes, int count) {
        while (count > 0) {
            const int piece = std::min(count, rowCharacters);
            StartPendingPages();
            plat::PrinterTextOut(dc, 0, y, bytes, static_cast<std::size_t>(piece));
            bytes += piece;
            count -= piece;
            if (count > 0) NextRow();
        }
    }

    void NextRow() {
        y += lineHeight;
        // A page too small for two lines keeps everything on one page.
        if (y + lineHeight > pageHeight && pageHeight >= 3 * lineHeight) {
            ++pendingPages;
            y = lineHeight;
        }
    }

  private:
    // Pages are begun only when text lands on them, so blank lines at the
    // end make no empty page.
    void StartPendingPages() {
        for (; pendingPages > 0; --pendingPages)
            plat::PrinterNewFrame(dc);
    }

    plat::PrinterHandle dc;
    int lineHeight = 1, pageHeight = 0, rowCharacters = 1;
    int y = 0;
    int pendingPages = 0;
};

// Opens the printer and starts the document; reports a printer that cannot
// be started.
bool StartDocument(PrinterDC& printer) {
    printer = OpenPrinterDC();
    if (printer.dc != plat::NoPrinter && plat::StartPrinterDocument(printer.dc, ProgramName) > 0)
        return true;
    ClosePrinterDC(printer);
    ShowSelectionMessage(PrinterFailedText);
    return false;
}

bool EndDocument(const PrinterDC& printer) {
    plat::PrinterNewFrame(printer.dc);
    const bool ended = plat::EndPrinterDocument(printer.dc) > 0;
    ClosePrinterDC(printer);
    if (!ended) ShowSelectionMessage(PrinterFailedText);
    return ended;
}

// Positions before the first attribute belong to the field of the last one.
int ClassInForceAtStart() {
    int classInForce = 1;
    for (int p = 0; p < Screen.ScreenSize; ++p)
        if (IsAttributePosition(p)) classInForce = Screen.CharBuffer[p];
    return classInForce;
}

} // namespace

// The clipboard text is printed; the clipboard keeps it.
void PrintClipboard() {
    PrinterDC printer;
    if (!StartDocument(printer)) return;
    PageWriter page(printer.dc);
    std::array<std::uint8_t, PrintLineSize> line{};
    int length = 0;
    std::string text;
    ReadClipboardText(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CR && i + 1 < text.size() && text[i + 1] == LF) {
            page.DrawLine(line.data(), length);
            page.NextRow();
            length = 0;
            ++i;
            continue;
        }
        // A line longer than a row goes on in the next row.
        if (length == page.RowCharacters()) {
            page.DrawLine(line.data(), length);
            page.NextRow();
            length = 0;
        }
        line[static_cast<std::size_t>(length++)] = static_cast<std::uint8_t>(text[i]);
    }
    page.DrawLine(line.data(), length);
    EndDocument(printer);
}

namespace {

// A picture is printed as it stands on the window, as wide as the page allows.
void PrintPicture() {
    const plat::Rect client = plat::GetClientRect(MainWindow.window);
    plat::Rect area = PictureArea();
    area.right = std::min(area.right, client.right);
    area.bottom = std::min(area.bottom, client.bottom);
    if (area.Width() <= 0 || area.Height() <= 0) return;
    PrinterDC printer;
    if (!StartDocument(printer)) return;
    const plat::Rect page = plat::GetPrinterPageArea(printer.dc);
    long long width = page.Width();
    long long height = width * area.Height() / area.Width();
    if (height > page.Height()) {
        height = page.Height();
        width = height * area.Width() / area.Height();
    }
    plat::PrinterDrawWindowArea(printer.dc, MainWindow.window, area,
                                {0, 0, static_cast<int>(width), static_cast<int>(height)});
    EndDocument(printer);
}

} // namespace

// Every row is printed whole, trailing blanks included; the status line is not.
void PrintScreen() {
    if (PictureShown()) {
        PrintPicture();
        return;
    }
    PrinterDC printer;
    if (!StartDocument(printer)) return;
    PageWriter page(printer.dc);
    std::array<std::uint8_t, PrintLineSize> row{};
    int classInForce = ClassInForceAtStart();
    const int columns = std::min(Screen.ScreenColumns, PrintLineSize);
    for (int r = 0; r < Screen.ScreenRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int p = r * Screen.ScreenColumns + c;
            std::uint8_t b = Blank;
            if (IsAttributePosition(p))
                classInForce = Screen.CharBuffer[p];
            else if (classInForce != 0 && Screen.CharBuffer[p] != 0)
                b = Screen.CharBuffer[p];
            row[static_cast<std::size_t>(c)] = b;
        }
        if (r > 0) page.NextRow();
        page.DrawLine(row.data(), columns);
    }
    EndDocument(printer);
}

// The chosen printer serves every later print; its names go to the INI file
// for the next start. Cancel keeps the previous choice.
void PrinterSetupCommand() {
    const auto choice = plat::PrinterSetupDialog(
        MainWindow.window, PrinterSetupDone == 1 ? PrinterSetup.dc : plat::NoPrinter);
    if (!choice) return;
    if (PrinterSetupDone == 1) plat::DeletePrinterDC(PrinterSetup.dc);
    PrinterSetup.dc = choice->dc;
    PrinterSetupDone = 1;
    const std::string device =
        choice->names.device + "," + choice->names.driver + "," + choice->names.port;
    // A text too long to be read back is not written; the choice holds for this run.
    if (device.size() <= static_cast<std::size_t>(DeviceTextLimit)) {
        SettingsWrites writes;
        writes.Program("device", device);
        writes.ReportFailure(MainWindow.window);
    }
}

void ReleasePrinterSetup() {
    if (PrinterSetupDone == 1 || PrinterSetup.dc != plat::NoPrinter)
        plat::DeletePrinterDC(PrinterSetup.dc);
    PrinterSetup.dc = plat::NoPrinter;
    PrinterSetupDone = 0;
}
