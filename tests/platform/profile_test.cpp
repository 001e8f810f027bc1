#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/mrx3270-profile-XXXXXX";
        directory = ::mkdtemp(pattern);
        file = directory + "/test.ini";
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string directory, file;
};

TEST_F(ProfileTest, ReadsKeysWithoutRegardToCaseAndKeepsBlanksInNames) {
    Write("; comment\n[mrx3270]\nHostName = host.example \nBUTTON LINE 1=0\nport=992\n"
          "[fontdata]\nheight=-16\n");
    EXPECT_EQ(plat::GetPrivateProfileString("MRX3270", "hostname", "x", 79, file), "host.example");
    EXPECT_EQ(plat::GetPrivateProfileInt("MRX3270", "button line 1", 1, file), 0);
    EXPECT_EQ(plat::GetPrivateProfileInt("MRX3270", "PORT", 23, file), 992);
    EXPECT_EQ(plat::GetPrivateProfileInt("FONTDATA", "height", -12, file), -16);
    EXPECT_EQ(plat::GetPrivateProfileInt("MRX3270", "height", 7, file), 7);
}

TEST_F(ProfileTest, DefaultsAndBufferLimitsCountTheTerminatingNul) {
    Write("[s]\nk=abcdef\nempty=\nword=x12\n");
    EXPECT_EQ(plat::GetPrivateProfileString("s", "k", "", 4, file), "abc");
    EXPECT_EQ(plat::GetPrivateProfileString("s", "missing", "default", 4, file), "def");
    EXPECT_EQ(plat::GetPrivateProfileString("s", "empty", "d", 10, file), "");
    EXPECT_EQ(plat::GetPrivateProfileInt("s", "word", 5, file), 0);
    EXPECT_EQ(plat::GetPrivateProfileString("s", "k", "d", 10, directory + "/none.ini"), "d");
}

TEST_F(ProfileTest, WritesReplaceAddAndRemoveKeysKeepingEverythingElse) {
    Write("# top comment\n[Other]\na=1\n\n[MRX3270]\nPORT=23\n; note\nBEEP=on\n\n[Last]\nz=9\n");
    ASSERT_TRUE(plat::WritePrivateProfileString("mrx3270", "port", "992", file));
    ASSERT_TRUE(plat::WritePrivateProfileString("MRX3270", "windowleft", "10", file));
    ASSERT_TRUE(plat::WritePrivateProfileString("MRX3270", "BEEP", nullptr, file));
    ASSERT_TRUE(plat::WritePrivateProfileString("fontdata", "height", "-16", file));
    EXPECT_EQ(Read(), "# top comment\n[Other]\na=1\n\n[MRX3270]\nport=992\n; note\n"
                      "windowleft=10\n\n[Last]\nz=9\n\n[fontdata]\nheight=-16\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp" + std::to_string(::getpid())));
}

// A value that ends in a carriage return of its own kept it only until the
// first write of another key, which took one CR off every line.
TEST_F(ProfileTest, AWriteKeepsTheCarriageReturnsOfOtherLines) {
    Write("[MRX3270]\nA=1\n[fontdata]\nfontname=F\r\r");
    EXPECT_EQ(plat::GetPrivateProfileString("fontdata", "fontname", "", 64, file), "F\r");
    ASSERT_TRUE(plat::WritePrivateProfileString("MRX3270", "B", "2", file));
    EXPECT_EQ(plat::GetPrivateProfileString("fontdata", "fontname", "", 64, file), "F\r");
    EXPECT_EQ(Read(), "[MRX3270]\nA=1\nB=2\n[fontdata]\nfontname=F\r\r\n");

    Write("[s]\r\nk=v\r\n");
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "k", "w", file));
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "n", "1", file));
    ASSERT_TRUE(plat::WritePrivateProfileString("t", "m", "2", file));
    EXPECT_EQ(Read(), "[s]\r\nk=w\r\nn=1\r\n\r\n[t]\r\nm=2\r\n");
}

TEST_F(ProfileTest, SeveralKeysOfASectionChangeInOneWrite) {
    Write("[hosts]\nhost1=b\nhost2=a\nhost3=c\n[Last]\nz=9\n");
    ASSERT_TRUE(plat::WritePrivateProfileStrings(
        "hosts", {{"host1", "a"}, {"host2", "b"}, {"host3", std::nullopt}, {"host4", std::nullopt}},
        file));
    EXPECT_EQ(Read(), "[hosts]\nhost1=a\nhost2=b\n[Last]\nz=9\n");
    // Removing keys that are not there leaves a missing file missing.
    const std::string missing = directory + "/missing.ini";
    EXPECT_TRUE(plat::WritePrivateProfileStrings("hosts", {{"host1", std::nullopt}}, missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(
        plat::WritePrivateProfileStrings("s", {{"k", "v"}}, directory + "/no/such/dir.ini"));
}

TEST_F(ProfileTest, FileIsCreatedByTheFirstWriteOnly) {
    EXPECT_EQ(plat::GetPrivateProfileString("s", "k", "d", 10, file), "d");
    EXPECT_TRUE(plat::WritePrivateProfileString("s", "k", nullptr, file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(plat::WritePrivateProfileString("s", "k", "v", file));
    EXPECT_EQ(Read(), "[s]\nk=v\n");
    EXPECT_FALSE(plat::WritePrivateProfileString("s", "k", "v", directory + "/no/such/dir.ini"));
}

TEST_F(ProfileTest, KeepsWindowsLineEnds) {
    Write("[s]\r\na=1\r\n");
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "b", "2", file));
    EXPECT_EQ(Read(), "[s]\r\na=1\r\nb=2\r\n");
}

// An edit of one key works on the file's bytes, the write on its lines: both
// must give the same bytes, from a reading of the text and without one.
TEST_F(ProfileTest, OneKeyEditedInBytesAsTheWriteOfTheFileMakesIt) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"[s]\nk=v", "S", "K", "w"},                  // last line without LF, replaced
        {"[s]\nk=v", "s", "k", std::nullopt},         // ... and removed
        {"[s]\r\nk=v\r\n\r\n[t]\r\n", "s", "n", "1"},   // inserted after the last key
        {"[s]\nk=v\r\n; c\n\n\n", "s", "k", "x"},      // a CR of its own kept
        {"[s]\n; c\n\n[t]\nk=1", "t", "n", "2"},          // after a last line without LF
        {"a=1\n[s]", "t", "k", "v"},                  // a new section after a blank line
        {"[s]\nk=1\n  \t\n", "u", "k", "v"},             // ... none after a blank line
        {"", "s", "k", "v"},                           // an empty file
        {"\n", "s", "k", std::nullopt},                // nothing to remove
        {"[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", std::nullopt}, // the first of each only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        const std::vector<plat::ProfileEntry> entry = {{c.key, c.value}};
        const std::optional<std::string> edited = plat::EditedProfileBytes(c.text, c.section, entry);
        std::optional<std::string> fromReading;
        {
            const plat::ProfileReadScope reading(file, c.text);
            fromReading = plat::EditedProfileBytes(c.text, c.section, entry);
        }
        ASSERT_TRUE(plat::WritePrivateProfileStrings(c.section, entry, file));
        const std::optional<std::string> written =
            Read() == c.text && !c.value ? std::nullopt : std::optional(Read());
        EXPECT_EQ(edited, written);
        EXPECT_EQ(fromReading, written);
    }
}

// A run of reads of one section gives what single reads give, in a scope and
// out of one, and sees a write made while it lasts.
TEST_F(ProfileTest, SectionReadsGiveWhatSingleReadsGive) {
    Write("[s]\nk=1\nK=2\nname = x \n[S]\nother=3\n[t]\nk=9\n");
    const auto same = [&](const plat::ProfileSectionReads& reads, const char* section) {
        for (const char* key : {"k", "NAME", "other", "missing"}) {
            EXPECT_EQ(reads.String(key, "d", 64),
                      plat::GetPrivateProfileString(section, key, "d", 64, file));
            EXPECT_EQ(reads.Int(key, -5), plat::GetPrivateProfileInt(section, key, -5, file));
        }
        EXPECT_EQ(reads.String("name", "d", 0), "");
    };
    same(plat::ProfileSectionReads("S", file), "S");
    const plat::ProfileReadScope scope;
    const plat::ProfileSectionReads reads("s", file);
    same(reads, "s");
    same(plat::ProfileSectionReads("none", file), "none");
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "k", "7", file));
    EXPECT_EQ(reads.Int("k", 0), 7);
    {
        const plat::ProfileReadScope fromMemory(file, "[s]\nk=8\n");
        EXPECT_EQ(reads.Int("k", 0), 8);
    }
    EXPECT_EQ(reads.Int("k", 0), 8);
}

// The fuzz targets run the reader and the writer on bytes: those must be
// what the file's reading and its atomic write give.
TEST_F(ProfileTest, BytesInMemoryReadAndEditAsTheFileDoes) {
    const std::string text = "[s]\r\nk=v\r\n; note\r\n[t]\nx = \"quoted\" \n";
    Write(text);
    const std::vector<plat::ProfileEntry> entries = {{"k", std::nullopt}, {"n", "1"}};
    const std::optional<std::string> edited = plat::EditedProfileBytes(text, "S", entries);
    ASSERT_TRUE(plat::WritePrivateProfileStrings("S", entries, file));
    ASSERT_TRUE(edited);
    EXPECT_EQ(*edited, Read());
    EXPECT_FALSE(plat::EditedProfileBytes(text, "s", {{"missing", std::nullopt}}));

    const plat::ProfileReadScope fromMemory(file, "[t]\nx=memory\n");
    EXPECT_EQ(plat::GetPrivateProfileString("t", "x", "", 64, file), "memory");
    // A write reads the file itself, and so do the reads after it.
    ASSERT_TRUE(plat::WritePrivateProfileString("s", "m", "2", file));
    EXPECT_EQ(plat::GetPrivateProfileString("t", "x", "", 64, file), "quoted");
}

} // namespace
