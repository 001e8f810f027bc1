/*
 * Presents Qt printers as numbered handles through which text and window images are drawn onto
 * pages. CreatePrinterDC and PrinterSetupDialog put a printer into a shared table, and the entry
 * owns it until DeletePrinterDC. Drawing works only between StartPrinterDocument and
 * EndPrinterDocument, while the entry also holds a painter. Page breaks are delayed:
 * PrinterNewFrame marks the page as ended, and the next drawing call or frame opens the new one.
 */
#include "platform/printer.h"
#include "platform/qt_main_window.h"

#include "platform/character_set.h"
#include "platform/qt_window_registry.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <map>
#include <memory>

namespace plat {

namespace {

// Names written for choices made in the dialog.
constexpr const char* PdfDeviceName = "PDF";
// Only reported in the names; CreatePrinterDC ignores its driver argument and chooses by device
// and port.
constexpr const char* QueueDriverName = "CUPS";
constexpr const char* FilePortPrefix = "FILE:";

// The painter is declared after the printer and so destroyed before it; a QPainter must not
// outlive the device it paints on.
struct PrinterEntry {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter; // while a document is open
    QFont font;
    // NEWFRAME ends the page; the next page begins with the next text or frame.
    bool pageEnded = false;
};

std::map<PrinterHandle, PrinterEntry>& Printers() {
    static std::map<PrinterHandle, PrinterEntry> printers;
    return printers;
}
// Handles count up and are not taken back on deletion, so a stale handle finds no entry instead of
// another printer's.
PrinterHandle nextHandle = 1;
PrinterSetupResponder setupResponder;

// The pointer stays valid while other printers are added or removed, because a map does not move
// its elements.
PrinterEntry* EntryOf(PrinterHandle dc) {
    auto found = Printers().find(dc);
    return found == Printers().end() ? nullptr : &found->second;
}

bool EndsWithPdf(const std::string& text) {
    return text.size() >= 4 && QString::fromLatin1(text.substr(text.size() - 4))
                                       .compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0;
}

QFont DefaultPrinterFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // If the named family is not installed, the hint and the fixed pitch steer Qt to a similar
    // typewriter font.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

PrinterHandle Register(std::unique_ptr<QPrinter> printer) {
    const PrinterHandle handle = nextHandle++;
    PrinterEntry& entry = Printers()[handle];
    entry.printer = std::move(printer);
    entry.font = DefaultPrinterFont();
    return handle;
}

// A port that names a file wins over the device. Otherwise an empty device means the default
// printer, and an unknown one gives null.
std::unique_ptr<QPrinter> PrinterForNames(const std::string& device, const std::string& port) {
    if (const auto path = PdfPathOfPort(port)) {
        // The port "FILE:" with nothing after it names no file to write.
        if (path->empty()) return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QFile::decodeName(path->c_str()));
        return printer;
    }
    const QPrinterInfo info = device.empty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(QString::fromLocal8Bit(device));
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// QPrinter cannot be copied, so a setting survives the way into the setup dialog and out again
// only if it has a line here.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to) {
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
        to.setOutputFileName(from.outputFileName());
    } else {
        to.setPrinterName(from.printerName());
    }
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPageOrder(from.pageOrder());
}

PrinterNames NamesOfPrinter(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        std::string path = QFile::encodeName(printer.outputFileName()).toStdString();
        // The prefix lets PdfPathOfPort recognise the name later: /tmp/out becomes FILE:/tmp/out,
        // while /tmp/out.pdf is known by its ending and stays as it is.
        if (!EndsWithPdf(path)) path = FilePortPrefix + path;
        return {PdfDeviceName, PdfDeviceName, path};
    }
    return {printer.printerName().toLocal8Bit().toStdString(), QueueDriverName, ""};
}

QString PrintableText(const std::uint8_t* bytes, std::size_t count) {
    QString text(static_cast<qsizetype>(count), QChar(' '));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // Control codes, 0x00 to 0x1F and 0x7F to 0x9F, keep the blank the string was filled with,
        // so the characters after them hold their columns. Byte 0x09 gives a blank; 0x41 and 0xA0
        // go through ScreenCharacter.
        if (b >= 0x20 && !(b >= 0x7F && b < 0xA0))
            text[static_cast<qsizetype>(i)] = QChar(ScreenCharacter(b));
    }
    return text;
}

} // namespace

// The prefix is cut off, but a port known by its .pdf ending is returned whole. An empty path is
// not the same as nullopt, which means the port names no file.
std::optional<std::string> PdfPathOfPort(const std::string& port) {
    const std::string prefix = FilePortPrefix;
    if (port.size() >= prefix.size() &&
        QString::fromLatin1(port.substr(0, prefix.size()))
                .compare(QString::fromLatin1(prefix), Qt::CaseInsensitive) == 0)
        return port.substr(prefix.size());
    if (EndsWithPdf(port)) return port;
    return std::nullopt;
}

PrinterHandle CreatePrinterDC(const char*, const char* device, const char* port) {
    auto printer = PrinterForNames(device ? device : "", port ? port : "");
    return printer ? Register(std::move(printer)) : NoPrinter;
}

void DeletePrinterDC(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    if (!entry) return;
    // An open document is ended first, while its printer still exists.
    if (entry->painter && entry->painter->isActive()) entry->painter->end();
    Printers().erase(dc);
}

bool IsPrinterDC(PrinterHandle dc) {
    return EntryOf(dc) != nullptr;
}

TextMetrics GetPrinterTextMetrics(PrinterHandle dc) {
    TextMetrics metrics;
    PrinterEntry* entry = EntryOf(dc);
    if (!entry) return metrics;
    // Measuring against the printer gives sizes in its own dots, the units PrinterTextOut draws
    // in.
    const QFontMetrics fm(entry->font, entry->printer.get());
    metrics.tmHeight = fm.height();
    metrics.tmExternalLeading = std::max(0, fm.leading());
    metrics.tmAveCharWidth = std::max(1, fm.horizontalAdvance(QChar('M')));
    return metrics;
}

Rect GetPrinterPageArea(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    if (!entry) return {};
    const QRectF area = entry->printer->pageRect(QPrinter::DevicePixel);
    // The origin is 0,0 because the painter's coordinates start at the corner of the printable
    // area; fractions of a dot are cut off.
    return {0, 0, static_cast<int>(area.width()), static_cast<int>(area.height())};
}

int GetPrinterDotsPerInch(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    return entry ? entry->printer->resolution() : 0;
}

int StartPrinterDocument(PrinterHandle dc, const std::string& documentName) {
    PrinterEntry* entry = EntryOf(dc);
    if (!entry || entry->painter) return -1;
    entry->printer->setDocName(QString::fromLatin1(documentName));
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(entry->printer.get())) return -1;
    painter->setFont(entry->font);
    painter->setPen(Qt::black);
    // Stored only after begin has succeeded, so a painter in the entry means an open document to
    // the other functions. A second start before the end is refused.
    entry->painter = std::move(painter);
    entry->pageEnded = false;
    return 1;
}

// After a start, the first frame only sets the mark. A second one finds it set and opens page two,
// and text after that opens page three.
int PrinterNewFrame(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    if (!entry || !entry->painter) return -1;
    // Two frames in a row make an empty page between them.
    if (entry->pageEnded && !entry->printer->newPage()) return -1;
    entry->pageEnded = true;
    return 1;
}

int EndPrinterDocument(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    if (!entry || !entry->painter) return -1;
    const bool ended = entry->painter->end();
    // The painter goes even when end fails, so another document can be started. A mark left by a
    // last frame is dropped without a new page, so no blank sheet follows.
    entry->painter.reset();
    entry->pageEnded = false;
    return ended ? 1 : -1;
}

void PrinterTextOut(PrinterHandle dc, int x, int y, const std::uint8_t* bytes, std::size_t count) {
    PrinterEntry* entry = EntryOf(dc);
    // Empty text returns before the page break, so it does not open a page by itself.
    if (!entry || !entry->painter || count == 0) return;
    if (entry->pageEnded) {
        if (!entry->printer->newPage()) return;
        entry->pageEnded = false;
    }
    const QFontMetrics fm(entry->font, entry->printer.get());
    // Qt draws from the baseline while y is the top of the line: with y 100 and an ascent of 30,
    // the baseline is at 130.
    entry->painter->drawText(QPoint(x, y + fm.ascent()), PrintableText(bytes, count));
}

void PrinterDrawWindowArea(PrinterHandle dc, WindowHandle window, const Rect& area,
                           const Rect& target) {
    PrinterEntry* entry = EntryOf(dc);
    MainWindowData* data = DataOf(window);
    if (!entry || !entry->painter || !data || area.Width() <= 0 || area.Height() <= 0) return;
    if (entry->pageEnded) {
        if (!entry->printer->newPage()) return;
        entry->pageEnded = false;
    }
    // Both calls come before the copy because the picture is taken from the window's backing
    // image, not from the screen.
    RunFlush(*data);
    EndBackingPainter(*data);
    const QImage shown = data->backing.copy(
        ImagePixels(data->backing, QRect(area.left, area.top, area.Width(), area.Height())));
    // The image is stretched to fill the target, so the two rectangles may differ in size.
    entry->painter->drawImage(QRect(target.left, target.top, target.Width(), target.Height()),
                              shown);
}

// An accepted choice carries a new handle; the printer passed in stays registered, and deleting it
// is up to the caller. Nullopt means cancelled, or that the responder's names led to no printer.
std::optional<PrinterChoice> PrinterSetupDialog(WindowHandle, PrinterHandle dc) {
    PrinterEntry* previous = EntryOf(dc);
    if (setupResponder) {
        PrinterNames names = previous ? NamesOfPrinter(*previous->printer) : PrinterNames{};
        if (!setupResponder(names)) return std::nullopt;
        PrinterChoice choice;
        choice.dc = CreatePrinterDC(names.driver.c_str(), names.device.c_str(), names.port.c_str());
        if (choice.dc == NoPrinter) return std::nullopt;
        choice.names = names;
        return choice;
    }
    // The dialog works on this temporary printer, so cancelling leaves the previous one unchanged.
    QPrinter shown(QPrinter::HighResolution);
    if (previous) CopyPrinterSettings(*previous->printer, shown);
    QPrintDialog dialog(&shown, MainWidget());
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    const ModalScope scope;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The table must own its printer, so the accepted settings move from the local one to a new
    // one on the heap.
    auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
    CopyPrinterSettings(shown, *chosen);
    PrinterChoice choice;
    choice.names = NamesOfPrinter(*chosen);
    choice.dc = Register(std::move(chosen));
    return choice;
}

PrinterNames NamesOfPrinterDC(PrinterHandle dc) {
    PrinterEntry* entry = EntryOf(dc);
    return entry ? NamesOfPrinter(*entry->printer) : PrinterNames{};
}

void SetPrinterSetupResponder(PrinterSetupResponder responder) {
    setupResponder = std::move(responder);
}

int LivePrinterDCCount() {
    return static_cast<int>(Printers().size());
}

} // namespace plat
