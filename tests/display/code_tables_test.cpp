/*
 * Compares the two 256-byte translation tables with the system's iconv, checks the 64-entry code
 * for buffer addresses, and replaces the tables from language files. Tables, settings and message
 * log are globals, so the tests that read the tables start from ResetAllState, directly or through
 * the fixture. The fixture supplies a temporary directory and files of known bytes; its tests
 * load, check or select them by path or bare name, then look at the tables and the log.
 */
#include "core/code_tables.h"
#include "core/settings.h"
#include "shell/message_log.h"
#include "shell/program_state.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Converts the byte values 0 to 255 in one iconv call, so out[b] is the code for b; both character
// sets use one byte per character. A failed iconv_open gives an all-zero table after recording the
// failure, since ASSERT macros can't be used in a function that returns a value.
std::array<std::uint8_t, 256> IconvTable(const char* from, const char* to) {
    std::array<std::uint8_t, 256> out{};
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::array<char, 256> in{};
    for (int i = 0; i < 256; ++i)
        in[static_cast<std::size_t>(i)] = static_cast<char>(i);
    char* inPtr = in.data();
    char* outPtr = reinterpret_cast<char*>(out.data());
    // iconv lowers both counts as it goes. Zero left on both sides shows that 256 bytes became
    // exactly 256, without which table positions would be shifted.
    std::size_t inLeft = 256, outLeft = 256;
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(inLeft, 0u);
    EXPECT_EQ(outLeft, 0u);
    iconv_close(cd);
    return out;
}

TEST(CodeTables, BuiltInPairEqualsTheSystemConversionOfCodePage1047) {
    ResetAllState();
    EXPECT_EQ(CodeTables.EbcdicToAscii, IconvTable("IBM1047", "ISO-8859-1"));
    EXPECT_EQ(CodeTables.AsciiToEbcdic, IconvTable("ISO-8859-1", "IBM1047"));
    // The way back holds for all 256 bytes only if no two host codes share a display code.
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        EXPECT_EQ(CodeTables.AsciiToEbcdic[CodeTables.EbcdicToAscii[b]], b) << i;
    }
}

TEST(CodeTables, TellingRows) {
    ResetAllState();
    // Host code first, display code second. The brackets at 0xAD and 0xBD tell this page from code
    // page 037, which has them at 0xBA and 0xBB; 0x25, not 0x15, is the line feed 0x0A.
    const std::pair<int, int> rows[] = {
        {0x00, 0x00}, {0x15, 0x85}, {0x1C, 0x1C}, {0x1E, 0x1E}, {0x25, 0x0A}, {0x40, 0x20},
        {0x4A, 0xA2}, {0x4F, 0x7C}, {0x5A, 0x21}, {0x5F, 0x5E}, {0x6A, 0xA6}, {0x79, 0x60},
        {0x81, 0x61}, {0xAD, 0x5B}, {0xB0, 0xAC}, {0xBA, 0xDD}, {0xBB, 0xA8}, {0xBD, 0x5D},
        {0xC1, 0x41}, {0xE0, 0x5C}, {0xF0, 0x30}, {0xFF, 0x9F},
    };
    for (auto [host, display] : rows) {
        EXPECT_EQ(CodeTables.EbcdicToAscii[static_cast<std::size_t>(host)], display) << host;
        EXPECT_EQ(CodeTables.AsciiToEbcdic[static_cast<std::size_t>(display)], host) << host;
    }
}

TEST(CodeTables, AddressCodeEncodesBufferAddresses) {
    // The address is split into two six-bit halves: 1919 = 29 * 64 + 63, so entries 29 and 63 must
    // be 0x5D and 0x7F.
    const std::pair<int, std::pair<int, int>> cases[] = {
        {1919, {0x5D, 0x7F}}, {80, {0xC1, 0x50}}, {0, {0x40, 0x40}}, {4095, {0x7F, 0x7F}}};
    for (auto [address, bytes] : cases) {
        EXPECT_EQ(AddressCode[static_cast<std::size_t>(address / 64)], bytes.first) << address;
        EXPECT_EQ(AddressCode[static_cast<std::size_t>(address % 64)], bytes.second) << address;
    }
    // Every code decodes back to its value by its low six bits.
    for (int v = 0; v < 64; ++v)
        EXPECT_EQ(AddressCode[static_cast<std::size_t>(v)] & 0x3F, v);
}

// Language files in a temporary directory that also holds the INI file.
class LanguageFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllState();
        char pattern[] = "/tmp/mrx3270-lang-XXXXXX";
        directory = ::mkdtemp(pattern);
        Settings.iniPath = directory + "/MRX3270.ini";
        previous = std::filesystem::current_path();
    }
    // Leaves the directory before deleting it, as a test may have made a subdirectory of it
    // current.
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
        ResetAllState();
    }
    // A file whose first table maps every byte to 'A' + (i % 26) and whose
    // second maps every byte to 0xC1, followed by 'extra' bytes of 0xEE.
    std::string WriteFile(const std::string& name, std::size_t size) {
        std::string bytes(size, '\xEE');
        for (std::size_t i = 0; i < size && i < 512; ++i)
            bytes[i] = i < 256 ? static_cast<char>('A' + i % 26) : '\xC1';
        const std::string path = directory + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> Log() const {
        return {MessageLog.lines.begin(), MessageLog.lines.end()};
    }

    std::string directory;
    std::filesystem::path previous;
};

TEST_F(LanguageFileTest, SixHundredByteFileReplacesBothTablesAndIgnoresTheRest) {
    LoadLanguageFile(WriteFile("big.lng", 600));
    EXPECT_EQ(CodeTables.EbcdicToAscii[0], 'A');
    EXPECT_EQ(CodeTables.EbcdicToAscii[255], 'A' + 255 % 26);
    EXPECT_EQ(CodeTables.AsciiToEbcdic[0], 0xC1);
    EXPECT_EQ(CodeTables.AsciiToEbcdic[255], 0xC1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(CheckLanguageFile(directory + "/big.lng"), 0);
}

TEST_F(LanguageFileTest, ShortOrMissingFileLeavesTheTablesAndSaysWhy) {
    // The short file has a whole first table and 255 bytes of the second, so comparing both with
    // this copy also catches a loader that replaces one table before it finds the rest missing.
    const CodeTableSet before = CodeTables;
    LoadLanguageFile(WriteFile("short.lng", 511));
    LoadLanguageFile(directory + "/missing.lng");
    EXPECT_EQ(CodeTables.EbcdicToAscii, before.EbcdicToAscii);
    EXPECT_EQ(CodeTables.AsciiToEbcdic, before.AsciiToEbcdic);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Error reading language file - using default table",
                                        "Unable to open language file - using default table"}));
    EXPECT_EQ(CheckLanguageFile(directory + "/short.lng"), -1);
    EXPECT_EQ(CheckLanguageFile(directory + "/missing.lng"), -1);
    EXPECT_EQ(CheckLanguageFile(directory), -1); // a directory is no file
}

TEST_F(LanguageFileTest, BareNameIsFoundInTheCurrentDirectoryThenBesideTheIniFile) {
    WriteFile("beside.lng", 512);
    const std::string elsewhere = directory + "/cwd";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::current_path(elsewhere);
    // The current directory is still empty here, so the name can only have been found beside the
    // INI file.
    EXPECT_EQ(CheckLanguageFile("beside.lng"), 0);

    // A file of the same name in the current directory comes first.
    std::string own(512, '\x01');
    std::ofstream(elsewhere + "/beside.lng", std::ios::binary) << own;
    LoadLanguageFile("beside.lng");
    EXPECT_EQ(CodeTables.EbcdicToAscii[0], 0x01);
}

TEST_F(LanguageFileTest, SelectLanguage) {
    WriteFile("good.lng", 512);
    WriteFile("bad.lng", 511);

    EXPECT_TRUE(SelectLanguage("good.lng"));
    EXPECT_EQ(Settings.languageFile, "good.lng");
    EXPECT_EQ(CodeTables.EbcdicToAscii[0], 'A');

    // A refused file changes neither the name nor the tables.
    EXPECT_FALSE(SelectLanguage("bad.lng"));
    EXPECT_FALSE(SelectLanguage("nowhere.lng"));
    EXPECT_EQ(Settings.languageFile, "good.lng");
    EXPECT_EQ(CodeTables.EbcdicToAscii[0], 'A');

    for (const char* name : {"english(u.s.)", "English(U.S.) and more"}) {
        // Spoiled on each pass so that '[' at 0xAD proves the built-in tables were put back; after
        // the first pass they would be right already.
        CodeTables.EbcdicToAscii[0xAD] = 0;
        EXPECT_TRUE(SelectLanguage(name)) << name;
        EXPECT_EQ(Settings.languageFile, name);
        EXPECT_EQ(CodeTables.EbcdicToAscii[0xAD], '[');
        EXPECT_EQ(CodeTables.AsciiToEbcdic['['], 0xAD);
    }
    EXPECT_FALSE(SelectLanguage("English(U.S")); // shorter than the name: a file name
    // Unlike LoadLanguageFile, SelectLanguage reports a refused file by its result and leaves the
    // log empty.
    EXPECT_TRUE(Log().empty());
}

} // namespace
