// Print and Print Screen into PDF files, read back with pdftotext; the
// printer setup and where later prints go.
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/printer.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "selection_fixture.h"
#include "shell/printer_access.h"
#include "shell/selection.h"

#include "support/command_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PrintTest : public SelectionTest {
  protected:
    // The responder is shared by the whole process and may hold references to a finished test's
    // local variables, so it is removed before the next test can open the printer setup.
    void TearDown() override {
        plat::SetPrinterSetupResponder({});
        SelectionTest::TearDown();
    }
    std::string Pdf(const std::string& name) const { return directory + "/" + name; }
    // The extra text lands in the same section as the device line, so it must consist of whole key
    // lines, such as "termtype=IBM-3278-4\n".
    void StartPrintingTo(const std::string& pdfName, const std::string& extraIni = "") {
        StartIn3270("[MRX3270]\ndevice=PDF,PDF," + Pdf(pdfName) + "\n" + extraIni);
    }
};

// The text of each page as lines of character cells, rebuilt from the
// position of every word that pdftotext finds: rows from the line height and
// columns from the character width of the printer's font. The top line and
// the leftmost character of each page are taken as row 0 and column 0.
std::vector<std::vector<std::string>> PdfPages(const std::string& path) {
    // The printer context is opened just to measure the font and is deleted again at once, so this
    // helper does not disturb the tests that count live contexts.
    const plat::PrinterHandle dc = plat::CreatePrinterDC(nullptr, "PDF", "FILE:/dev/null");
    const plat::TextMetrics m = plat::GetPrinterTextMetrics(dc);
    // PDF positions are in points, 72 to the inch. At 600 dots per inch one printer unit is 0.12
    // points, so a line of 100 units is 12 points high.
    const double pointsPerUnit = 72.0 / plat::GetPrinterDotsPerInch(dc);
    plat::DeletePrinterDC(dc);
    const double lineHeight = (m.tmHeight + m.tmExternalLeading) * pointsPerUnit;
    const double charWidth = m.tmAveCharWidth * pointsPerUnit;

    struct Word {
        double x, y;
        std::string text;
    };
    std::vector<std::vector<Word>> words;
    std::istringstream in(CommandOutput("pdftotext -bbox '" + path + "' - 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        // A page gets its list even when no word follows, so blank pages still count in the
        // result.
        if (line.find("<page ") != std::string::npos) words.emplace_back();
        const std::size_t at = line.find("<word ");
        if (at == std::string::npos || words.empty()) continue;
        Word w{};
        std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\"", &w.x, &w.y);
        // The word's text lies between the end of its opening tag and the closing tag. The search
        // starts at the tag itself, so an earlier ">" on the line does no harm.
        const std::size_t open = line.find('>', at) + 1;
        w.text = line.substr(open, line.find("</word>") - open);
        words.back().push_back(w);
    }
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : words) {
        // The start values are larger than any position on a page, so the first word replaces
        // them.
        double top = 1e9, left = 1e9;
        for (const Word& w : page)
            top = std::min(top, w.y), left = std::min(left, w.x);
        std::vector<std::string> rows;
        for (const Word& w : page) {
            const auto row = static_cast<std::size_t>(std::lround((w.y - top) / lineHeight));
            const auto column = static_cast<std::size_t>(std::lround((w.x - left) / charWidth));
            // Rows grow as far as the lowest word needs, so blank lines between words appear as
            // empty strings, while those at the top or bottom of a page cannot be seen.
            if (rows.size() <= row) rows.resize(row + 1);
            std::string& r = rows[row];
            // The gap before a word is filled with spaces, and the word then overwrites its own
            // columns, so the words of a row may come in any order.
            if (r.size() < column + w.text.size()) r.resize(column + w.text.size(), ' ');
            r.replace(column, w.text.size(), w.text);
        }
        pages.push_back(rows);
    }
    return pages;
}

TEST_F(PrintTest, PrintKeepsBlankLinesInOrderAndLeavesTheClipboard) {
    StartPrintingTo("print.pdf");
    SetClipboard("A\n\nB");
    Command(IDM_COPY_ALL); // the menu as after a collection
    Pump();
    // Copy All has replaced the clipboard, so the text to print is set again.
    SetClipboard("A\n\nB");
    Command(IDM_PRINT);
    Pump();
    const auto pages = PdfPages(Pdf("print.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // The rows are indexed below, so too few of them must end the test here.
    ASSERT_GE(pages[0].size(), 3u);
    EXPECT_EQ(pages[0][0], "A");
    EXPECT_EQ(pages[0][1], "");
    EXPECT_EQ(pages[0][2], "B");
    EXPECT_EQ(ClipboardText(), "A\n\nB");
    EXPECT_TRUE(Enabled(IDM_PRINT));
    EXPECT_TRUE(Enabled(IDM_SAVE_AS));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintTest, PrintScreenPrintsEveryRowWholeAndLeavesTheClipboard) {
    StartPrintingTo("screen.pdf", "termtype=IBM-3278-4\n");
    ASSERT_EQ(Screen.ScreenRows, 43);
    // A full row of 80 digits shows a lost or wrapped column at once. Being at the top left, it
    // also fixes row 0 and column 0 for PdfPages.
    std::string digits;
    for (int i = 0; i < 80; ++i)
        digits += static_cast<char>('0' + i % 10);
    Put(0, 0, digits);
    // Position 160 is row 2, column 0. An attribute takes up a cell and prints as a blank, so
    // NAME: begins in column 1.
    PutAttribute(160, 0x20);
    Put(2, 1, "NAME:");
    PutAttribute(170, 0x0C);
    Put(2, 11, "SECRET");
    PutAttribute(180, 0x00);
    // The explicit length keeps the zero byte in the string, which would otherwise end after VIS.
    // A zero cell prints as a space.
    Put(2, 21, std::string("VIS\0BLE", 7));
    Put(42, 0, "END" + std::string(77, 'x'));
    SetClipboard("untouched");
    Command(IDM_PRINT_SCREEN);
    Pump();
    const auto pages = PdfPages(Pdf("screen.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    // The last row has text, so a count of 43 proves that no row was dropped, although the blank
    // ones leave no words in the PDF.
    ASSERT_EQ(pages[0].size(), 43u);
    EXPECT_EQ(pages[0][0], digits);
    EXPECT_EQ(pages[0][1], "");
    // NAME: ends in column 5 and VIS begins in column 21, so 15 blanks lie between. They cover the
    // attributes at columns 10 and 20 and the hidden field, whose SECRET must not reach the paper.
    EXPECT_EQ(pages[0][2], " NAME:" + std::string(15, ' ') + "VIS BLE");
    EXPECT_EQ(pages[0][41], "");
    EXPECT_EQ(pages[0][42], "END" + std::string(77, 'x'));
    EXPECT_EQ(ClipboardText(), "untouched");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintTest, LongLinesWrapAndLongTextsGoOnFurtherPages) {
    StartPrintingTo("long.pdf");
    std::string text;
    const std::string wide(5000, 'W');
    text += wide + "\n";
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    SetClipboard(text);
    Command(IDM_PRINT);
    Pump();
    const auto pages = PdfPages(Pdf("long.pdf"));
    ASSERT_GT(pages.size(), 2u);
    std::string wrapped;
    std::vector<std::string> rest;
    // The first letter tells the pieces of the wide line from the numbered lines, wherever the
    // page breaks fall.
    for (const auto& page : pages)
        for (const std::string& line : page) {
            if (!line.empty() && line[0] == 'W')
                wrapped += line;
            else if (!line.empty())
                rest.push_back(line);
        }
    // Joining the pieces must give exactly 5000 letters, so one lost or doubled at a line or page
    // break fails here.
    EXPECT_EQ(wrapped, wide);
    ASSERT_EQ(rest.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(rest[static_cast<std::size_t>(i)], "line " + std::to_string(i));
}

TEST_F(PrintTest, PrinterThatCannotStartIsReportedAndTheTextKept) {
    StartIn3270("[MRX3270]\ndevice=NoSuchQueue,CUPS,\n");
    SetClipboard("precious");
    Command(IDM_PRINT);
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, WindowCaption);
    EXPECT_EQ(ClipboardText(), "precious");
    // A PDF file in a directory that does not exist cannot be started either.
    plat::WritePrivateProfileString(ProgramName, "device",
                                    ("PDF,PDF," + directory + "/missing/x.pdf").c_str(),
                                    Settings.iniPath);
    Command(IDM_PRINT);
    Pump();
    // The boxes add up over the test, so 2 means one more report for the second failure.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ClipboardText(), "precious");
    // A print that fails to start must still give back its printer context.
    EXPECT_EQ(plat::LivePrinterDCCount(), 0);
}

TEST_F(PrintTest, SystemProfileNamesThePrinterWhenTheProgramDoesNot) {
    // The program's own settings name no device here, so the system's entry is used. The FILE:
    // prefix makes the port a file name even without a .pdf ending.
    WriteWinIni("[windows]\ndevice=PDF,PDF,FILE:" + Pdf("winini.out") + "\n");
    StartIn3270();
    Put(0, 0, "FROM WIN.INI");
    Command(IDM_PRINT_SCREEN);
    Pump();
    const auto pages = PdfPages(Pdf("winini.out"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][0], "FROM WIN.INI");
}

TEST_F(PrintTest, PrinterSetupChoiceServesLaterPrintsAndIsWritten) {
    // The system, the program and the dialog each name a different file, so the file that exists
    // afterwards shows which setting was used.
    WriteWinIni("[windows]\ndevice=PDF,PDF," + Pdf("system.pdf") + "\n");
    StartPrintingTo("program.pdf");
    std::vector<plat::PrinterNames> shown;
    std::string choice = Pdf("chosen.pdf");
    // The responder answers in place of the dialog: it records the names the dialog would open
    // with, then returns true for OK or false for Cancel. It reads choice by reference, so
    // emptying that string later turns the next answer into Cancel.
    plat::SetPrinterSetupResponder([&](plat::PrinterNames& names) {
        shown.push_back(names);
        if (choice.empty()) return false;
        names = {"PDF", "PDF", choice};
        return true;
    });
    Command(IDM_PRINTER);
    EXPECT_EQ(PrinterSetupDone, 1);
    EXPECT_NE(ReadIni().find("device=PDF,PDF," + Pdf("chosen.pdf")), std::string::npos);
    Put(0, 0, "SCREEN ONE");
    Command(IDM_PRINT_SCREEN);
    Pump();
    EXPECT_TRUE(std::filesystem::exists(Pdf("chosen.pdf")));
    EXPECT_FALSE(std::filesystem::exists(Pdf("program.pdf")));
    EXPECT_FALSE(std::filesystem::exists(Pdf("system.pdf")));

    // The dialog opens on the previous choice; Cancel keeps it.
    choice.clear();
    Command(IDM_PRINTER);
    ASSERT_EQ(shown.size(), 2u);
    // The first dialog opens without a port although the settings file names one; just an earlier
    // choice from the dialog is offered again.
    EXPECT_TRUE(shown[0].port.empty());
    EXPECT_EQ(shown[1].port, Pdf("chosen.pdf"));
    // The old file is removed so that the next print has to create it anew, which proves that
    // Cancel kept the choice.
    std::filesystem::remove(Pdf("chosen.pdf"));
    Command(IDM_PRINT_SCREEN);
    Pump();
    EXPECT_EQ(PdfPages(Pdf("chosen.pdf"))[0][0], "SCREEN ONE");
    // The setup keeps its own context open between prints, and that is the one counted here.
    EXPECT_EQ(plat::LivePrinterDCCount(), 1);

    // Closing forgets the setup.
    ReleasePrinterSetup();
    EXPECT_EQ(PrinterSetupDone, 0);
    EXPECT_EQ(plat::LivePrinterDCCount(), 0);
}

TEST(DeviceText, SplitsIntoDeviceDriverAndPort) {
    // Only the first two commas separate, so a port may contain commas itself, as "/tmp/a,b.pdf"
    // does. A missing part is empty and its flag is false.
    const struct {
        const char* text;
        bool device, driver, port;
        const char* parts[3];
    } cases[] = {
        {"HP LaserJet,HPPCL,LPT1:", true, true, true, {"HP LaserJet", "HPPCL", "LPT1:"}},
        {"Queue", true, false, false, {"Queue", "", ""}},
        {"Queue,CUPS", true, true, false, {"Queue", "CUPS", ""}},
        {"PDF,PDF,/tmp/a,b.pdf", true, true, true, {"PDF", "PDF", "/tmp/a,b.pdf"}},
        {"", false, false, false, {"", "", ""}},
    };
    for (const auto& c : cases) {
        const DeviceParts parts = SplitDeviceText(c.text);
        EXPECT_EQ(parts.hasDevice, c.device) << c.text;
        EXPECT_EQ(parts.hasDriver, c.driver) << c.text;
        EXPECT_EQ(parts.hasPort, c.port) << c.text;
        EXPECT_EQ(parts.device, c.parts[0]) << c.text;
        EXPECT_EQ(parts.driver, c.parts[1]) << c.text;
        EXPECT_EQ(parts.port, c.parts[2]) << c.text;
    }
}

TEST(PrinterPorts, FileAndPdfPortsNameFiles) {
    // The FILE: prefix is matched in either case and cut off, while a path ending in .pdf, also in
    // either case, is returned whole. Other ports give no path.
    EXPECT_EQ(plat::PdfPathOfPort("FILE:/tmp/x"), "/tmp/x");
    EXPECT_EQ(plat::PdfPathOfPort("file:out"), "out");
    EXPECT_EQ(plat::PdfPathOfPort("/tmp/Report.PDF"), "/tmp/Report.PDF");
    EXPECT_FALSE(plat::PdfPathOfPort("LPT1:").has_value());
    EXPECT_FALSE(plat::PdfPathOfPort("").has_value());
}

} // namespace
