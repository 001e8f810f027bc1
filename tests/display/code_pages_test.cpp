// The host code pages as the system's iconv converts them, selected from
// the INI file, and their characters on the keyboard and the clipboard.
#include "core/code_pages.h"

#include "core/code_tables.h"
#include "core/message_log.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/character_set.h"
#include "platform/clipboard.h"
#include "platform/key_translation.h"
#include "shell/program_state.h"
#include "support/program_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <optional>

namespace {

// One host byte to its Unicode character by the system's converter, read
// here independently of the program.
std::optional<char32_t> SystemCharacter(const std::string& page, std::uint8_t byte) {
    // UTF-32LE names its byte order, so no byte order mark is written and one character is exactly
    // four bytes.
    iconv_t cd = iconv_open("UTF-32LE", ("IBM" + page).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in = static_cast<char>(byte);
    // Twice the room of one character. A byte that produced two characters would leave outLeft at
    // 0 instead of 4 and be rejected below, not cut short.
    unsigned char out[8] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok || outLeft != 4) return std::nullopt;
    // The lowest byte comes first: AC 20 00 00 gives 0x20AC.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// True for 1140 to 1149, so 1141 counts and 1047 does not. The length test keeps a bare "114" out.
bool IsEuroPage(const std::string& page) {
    return page.size() == 4 && page.compare(0, 3, "114") == 0;
}

TEST(CodePages, EveryPageMatchesTheSystemConverterAndRoundTripsAllBytes) {
    for (const std::string& page : HostCodePages()) {
        const CodePageBuild build = BuildCodePage(page);
        ASSERT_TRUE(build.built) << page << ": " << build.error;
        const CodeTableSet& t = build.page.tables;
        // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the
        // loop.
        for (int i = 0; i < 256; ++i) {
            const auto host = static_cast<std::uint8_t>(i);
            const std::uint8_t display = t.EbcdicToAscii[host];
            // Holding for all 256 bytes, this proves the two tables are exact inverses: no two
            // host bytes share a display byte, so nothing is lost on the way back to the host.
            EXPECT_EQ(t.AsciiToEbcdic[display], host) << page << " byte " << i;
            const std::optional<char32_t> expected = SystemCharacter(page, host);
            ASSERT_TRUE(expected) << page << " byte " << i;
            // The window shows what the host sent.
            EXPECT_EQ(build.page.screenCharacters[display], *expected) << page << " byte " << i;
            // Without the euro, an ISO 8859-1 character keeps its own byte.
            if (!IsEuroPage(page) && *expected < 256) {
                EXPECT_EQ(display, *expected) << page << " byte " << i;
            }
        }
    }
}

TEST(CodePages, EuroPagesPutTheEuroWhereIso885915HasIt) {
    const CodePageBuild build = BuildCodePage("1141");
    ASSERT_TRUE(build.built) << build.error;
    // Display byte 0xA4 is the currency sign in ISO 8859-1 and the euro in ISO 8859-15. The
    // window's character for it therefore has to change along with the tables, which the next
    // check covers.
    EXPECT_EQ(build.page.tables.EbcdicToAscii[0x9F], 0xA4); // the euro sign
    EXPECT_EQ(build.page.screenCharacters[0xA4], u'\u20AC');
    EXPECT_EQ(build.page.tables.EbcdicToAscii[0x4A], 0xC4); // A umlaut, as in 273
}

TEST(CodePages, BuiltIn1047EqualsTheSystemsAndUnknownPagesAreRefused) {
    const CodePageBuild build = BuildCodePage("1047");
    ASSERT_TRUE(build.built);
    // Both directions are compared in full, so falling back to the built-in tables gives the same
    // result as building page 1047 from the system.
    EXPECT_EQ(build.page.tables.EbcdicToAscii, BuiltInEbcdicToAscii);
    EXPECT_EQ(build.page.tables.AsciiToEbcdic, BuiltInAsciiToEbcdic);
    EXPECT_FALSE(BuildCodePage("1250").built);
    EXPECT_FALSE(BuildCodePage("").built);
}

using CodePageStartTest = ProgramTest;

TEST_F(CodePageStartTest, IniKeySelectsThePageAndABadOneKeepsTheTables) {
    WriteIni("[MRX3270]\nCODEPAGE=273\n");
    ReadAllSettings("");
    EXPECT_EQ(Settings.codePage, "273");
    EXPECT_EQ(CodeTables.EbcdicToAscii[0x4A], 0xC4); // A umlaut
    EXPECT_EQ(CodeTables.AsciiToEbcdic[0xC4], 0x4A);

    // Clears the tables of page 273 left by the first half. The built-in ones checked below are
    // then those the refused page kept.
    ResetAllState();
    WriteIni("[MRX3270]\nCODEPAGE=1250\n");
    ReadAllSettings("");
    EXPECT_EQ(Settings.codePage, "1047");
    EXPECT_EQ(CodeTables.EbcdicToAscii, BuiltInEbcdicToAscii);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(MessageLog.lines.empty());
    EXPECT_EQ(MessageLog.lines.back(),
              "Code page 1250 is not one of the host code pages - using code page 1047");
}

TEST_F(CodePageStartTest, LanguageFileStillOverridesThePage) {
    // A language file here is two tables of 256 bytes, host to display first. The mapping 255 - i
    // is its own inverse, since 255 - (255 - i) = i, so both halves can hold the same bytes. It
    // also sends 0x00 to 0xFF, which shows that the file won over the page.
    std::string bytes(512, '\0');
    for (int i = 0; i < 256; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(255 - i);
        bytes[static_cast<std::size_t>(256 + i)] = static_cast<char>(255 - i);
    }
    std::ofstream(directory + "/mine.lng", std::ios::binary) << bytes;
    WriteIni("[MRX3270]\nCODEPAGE=1141\nLANGUAGEFILE=mine.lng\n");
    ReadAllSettings("");
    EXPECT_EQ(CodeTables.EbcdicToAscii[0x00], 0xFF);
    EXPECT_EQ(plat::ScreenCharacter(0xA4), u'\u00A4'); // the file's display side is ISO 8859-1
    // The built-in name brings back the page's own pair.
    ASSERT_TRUE(SelectLanguage("English(U.S.)"));
    // Page 1141 stayed selected beneath the file, so its euro returns in the table and on the
    // screen, not the built-in 1047 pair.
    EXPECT_EQ(CodeTables.EbcdicToAscii[0x9F], 0xA4);
    EXPECT_EQ(plat::ScreenCharacter(0xA4), u'\u20AC');
}

TEST_F(CodePageStartTest, EuroSignFromTheKeyboardAndToTheClipboard) {
    WriteIni("[MRX3270]\nCODEPAGE=1140\n");
    ASSERT_TRUE(Start());
    const QKeyEvent euro(QEvent::KeyPress, 0x20AC, Qt::NoModifier, QString(QChar(0x20AC)));
    const auto messages = plat::TranslateKeyEvent(euro, true);
    ASSERT_FALSE(messages.empty());
    // Other key messages may come before the character, so the last one is examined. It carries
    // the display byte 0xA4, not the Unicode value.
    EXPECT_EQ(messages.back().message, plat::WM_CHAR);
    EXPECT_EQ(messages.back().wParam, 0xA4u);
    EXPECT_EQ(CodeTables.AsciiToEbcdic[0xA4], 0x9F); // sent as the page's euro
    // Characters the page lacks type nothing rather than a wrong byte.
    const QKeyEvent scaron(QEvent::KeyPress, 0x160, Qt::NoModifier, QString(QChar(0x160)));
    for (const plat::KeyMessage& m : plat::TranslateKeyEvent(scaron, true))
        EXPECT_NE(m.message, plat::WM_CHAR);

    ASSERT_TRUE(plat::OpenClipboard(MainWindow.window));
    plat::EmptyClipboard();
    // A hex escape takes in every hex digit after it, so the 5 has to stand before \xA4 and not
    // behind it.
    plat::SetClipboardText("5\xA4");
    plat::CloseClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("5\u20AC"));
    // Set through Qt directly, as another program would, so the conversion on reading is tested
    // apart from the one on writing.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u20AC\u0160"));
    std::string pasted;
    ASSERT_TRUE(plat::OpenClipboard(MainWindow.window));
    ASSERT_TRUE(plat::GetClipboardText(pasted));
    plat::CloseClipboard();
    EXPECT_EQ(pasted, "\xA4?"); // a character the page lacks is a question mark
}

} // namespace
