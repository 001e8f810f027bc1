// The demo host speaking a country code page, read back through the
// program set to the same page: each national byte shows the character the
// system's converter gives for it.
#include "support/host_process.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "platform/character_set.h"
#include "platform/qt_main_window.h"
#include "support/program_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>
#include <memory>

namespace {

// Converts one EBCDIC byte with iconv, independently of the program's own tables. The result is 0
// when iconv cannot open the page, and also when the byte yields no output, because the buffer
// starts zeroed.
char32_t SystemCharacter(const std::string& page, std::uint8_t byte) {
    iconv_t cd = iconv_open("UTF-32LE", ("IBM" + page).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // UTF-32LE puts the low byte first, so joining the bytes by hand works on either byte order:
    // E4 00 00 00 gives U+00E4.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

class NationalScreenTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Attribute positions and nulls become blanks rather than being dropped, so an index into the
    // string is also the screen column.
    std::string Row(int row) {
        std::string text;
        for (int c = 0; c < Screen.ScreenColumns; ++c) {
            const auto p = static_cast<std::size_t>(row * Screen.ScreenColumns + c);
            const std::uint8_t ch = Screen.CharBuffer[p];
            text.push_back(Screen.AttrBuffer[p] != 0 || ch == 0 ? ' ' : static_cast<char>(ch));
        }
        return text;
    }
    // The text alone is not enough: the keyboard must be unlocked too before the test types its
    // next input.
    bool WaitFor(int row, const std::string& text) {
        return PumpUntil(
            [&] { return Row(row).find(text) != std::string::npos && Screen.KeyboardLocked == 0; });
    }
    void Type(const std::string& text) {
        QTest::keyClicks(plat::MainData()->client, QString::fromStdString(text));
    }
    void Press(Qt::Key key) { QTest::keyClick(plat::MainData()->client, key); }
};

TEST_P(NationalScreenTest, EveryNationalByteShowsTheSystemsCharacter) {
    const std::string page = GetParam();
    // Host and program get the same page, one by argument and the other through the ini file,
    // which must be written before Start.
    DemoHostProcess host(false, {"--codepage", page});
    ASSERT_GT(host.Port(), 0) << host.Log();
    WriteIni("[MRX3270]\nCODEPAGE=" + page + "\n");
    ASSERT_TRUE(Start("127.0.0.1 " + std::to_string(host.Port())));
    ASSERT_TRUE(WaitFor(0, "LOGON")) << host.Log();
    Type("hans");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitFor(0, "MAIN MENU")) << host.Log();
    Type("n");
    Press(Qt::Key_Return);
    ASSERT_TRUE(WaitFor(0, "NATIONAL CHARACTERS")) << host.Log();
    ASSERT_NE(Row(2).find("Code page " + page), std::string::npos) << Row(2);

    // Each entry is "HH c" at rows 4 to 10, columns 10, 30 and 50.
    int seen = 0;
    for (int column = 10; column <= 50; column += 20) {
        for (int row = 4; row <= 10; ++row) {
            const std::string entry = Row(row).substr(static_cast<std::size_t>(column), 2);
            // A blank slot holds no entry, so the grid need not be full.
            if (entry == "  ") continue;
            const auto byte = static_cast<std::uint8_t>(std::strtoul(entry.c_str(), nullptr, 16));
            // The character stands three columns after the first hex digit: for row 4, column 10
            // that is 4 * 80 + 13 = 333. The 80 assumes the default screen width.
            const auto at = static_cast<std::size_t>(row * 80 + column + 3);
            EXPECT_EQ(static_cast<char32_t>(plat::ScreenCharacter(Screen.CharBuffer[at])),
                      SystemCharacter(page, byte))
                << page << " byte " << entry;
            ++seen;
        }
    }
    // Without this, a grid read as entirely blank would pass with nothing compared.
    EXPECT_GT(seen, 0);
    Press(Qt::Key_F3);
    ASSERT_TRUE(WaitFor(0, "MAIN MENU")) << host.Log();
}

INSTANTIATE_TEST_SUITE_P(Pages, NationalScreenTest, ::testing::Values("273", "1141", "285"));

} // namespace
