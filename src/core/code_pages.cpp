/*
 * Turns the name of a host code page into byte tables for both directions and a table of screen
 * characters, and holds the page in force. BuildCodePage derives them one host byte at a time
 * through iconv, by way of Unicode, and BuiltPage keeps each result, while SelectCodePage takes
 * 1047 from the built-in tables instead. The chosen page is copied into the state behind State()
 * before RestoreBuiltInTables is called, because that function reads it back through
 * CurrentCodePage to fill the working tables.
 */
#include "core/code_pages.h"

#include "core/settings.h"

#include <iconv.h>

#include <map>
#include <optional>
#include <utility>

namespace {

struct PageName {
    const char* number;
    bool euro; // the display side is ISO 8859-15
};

constexpr PageName Pages[] = {
    {"037", false}, {"273", false}, {"277", false}, {"278", false}, {"280", false},  {"284", false},
    {"285", false}, {"297", false}, {"500", false}, {"871", false}, {"1047", false}, {"1140", true},
    {"1141", true}, {"1142", true}, {"1143", true}, {"1144", true}, {"1145", true},  {"1146", true},
    {"1147", true}, {"1148", true}, {"1149", true},
};

// The match is on the exact text, so "37" does not find "037". The pointer leads into the constant
// list and stays valid.
const PageName* FindPage(const std::string& number) {
    for (const PageName& page : Pages)
        if (number == page.number) return &page;
    return nullptr;
}

// One iconv conversion, closed when it goes.
class Converter {
  public:
    // iconv_open takes the target encoding first and the source second, and so does this
    // constructor.
    Converter(const std::string& to, const std::string& from)
        : handle(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (valid()) ::iconv_close(handle);
    }
    // A copy would hold the same handle, and both destructors would close it.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }

    // The whole output of one input, or nothing when the input does not convert.
    std::optional<std::string> convert(const std::string& input) {
        ::iconv(handle, nullptr, nullptr, nullptr, nullptr); // a fresh shift state
        std::string in = input;
        // One character needs at most four bytes here (UCS-4). Output that did not fit would make
        // iconv fail, which counts as no conversion.
        char out[16];
        char* inPointer = in.data();
        std::size_t inLeft = in.size();
        char* outPointer = out;
        std::size_t outLeft = sizeof out;
        if (::iconv(handle, &inPointer, &inLeft, &outPointer, &outLeft) ==
            static_cast<std::size_t>(-1))
            return std::nullopt;
        // A call without input writes what a stateful encoding still owes at the end of its
        // output.
        if (::iconv(handle, nullptr, nullptr, &outPointer, &outLeft) ==
            static_cast<std::size_t>(-1))
            return std::nullopt;
        return std::string(out, static_cast<std::size_t>(outPointer - out));
    }

  private:
    iconv_t handle;
};

// Puts the big-endian bytes together: 00 00 20 AC gives 0x20AC. Any length but four means the
// input did not become exactly one character.
std::optional<char32_t> CodePointOf(const std::string& ucs4) {
    if (ucs4.size() != 4) return std::nullopt;
    char32_t code = 0;
    for (char c : ucs4)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

// The reverse of CodePointOf, filled from the last byte backwards: 0x20AC gives 00 00 20 AC.
std::string Ucs4Of(char32_t code) {
    std::string bytes(4, '\0');
    for (int i = 3; i >= 0; --i, code >>= 8)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(code & 0xFF);
    return bytes;
}

CodePage BuiltInPage() {
    CodePage page;
    page.tables.EbcdicToAscii = BuiltInEbcdicToAscii;
    page.tables.AsciiToEbcdic = BuiltInAsciiToEbcdic;
    page.screenCharacters = plat::Latin1Characters();
    return page;
}

struct CodePageState {
    std::string number = DefaultCodePage;
    CodePage page = BuiltInPage();
};

// Made on first use, so the built-in page is in force before anything has been selected.
CodePageState& State() {
    static CodePageState state;
    return state;
}

} // namespace

const std::vector<std::string>& HostCodePages() {
    static const std::vector<std::string> numbers = [] {
        std::vector<std::string> list;
        for (const PageName& page : Pages)
            list.emplace_back(page.number);
        return list;
    }();
    return numbers;
}

bool IsHostCodePage(const std::string& number) {
    return FindPage(number) != nullptr;
}

// Display bytes are given out in three passes: real conversions first, then old ISO 8859-1 bytes,
// then whatever is free. A failure returns with 'built' false and the reason in 'error'.
CodePageBuild BuildCodePage(const std::string& number) {
    CodePageBuild result;
    const PageName* name = FindPage(number);
    if (!name) {
        result.error = "Code page " + number + " is not one of the host code pages";
        return result;
    }
    const std::string host = "IBM" + number;
    const char* displaySide = name->euro ? "ISO-8859-15" : "ISO-8859-1";
    Converter toUnicode("UCS-4BE", host);
    Converter toDisplay(displaySide, "UCS-4BE");
    if (!toUnicode.valid() || !toDisplay.valid()) {
        result.error = "This system cannot convert code page " + number;
        return result;
    }
    // Each host byte's character, and its byte on the display side.
    std::array<char32_t, 256> characters{};
    std::array<int, 256> displayBytes{};
    std::array<bool, 256> taken{};
    for (int hostByte = 0; hostByte < 256; ++hostByte) {
        const auto h = static_cast<std::size_t>(hostByte);
        const auto unicode = toUnicode.convert(std::string(1, static_cast<char>(hostByte)));
        const auto code = unicode ? CodePointOf(*unicode) : std::nullopt;
        // A code above 0xFFFF is refused because screenCharacters holds a single char16_t for each
        // byte.
        if (!code || *code > 0xFFFF) {
            result.error = "This system cannot convert code page " + number;
            return result;
        }
        characters[h] = *code;
        displayBytes[h] = -1;
        const auto display = toDisplay.convert(Ucs4Of(*code));
        // No display byte is not an error yet: the -1 stays and the later passes find one.
        if (!display || display->size() != 1) continue;
        const auto d = static_cast<unsigned char>((*display)[0]);
        // Two host bytes on one display byte could not both be translated back.
        if (taken[d]) {
            result.error = "Code page " + number + " does not convert one to one";
            return result;
        }
        taken[d] = true;
        displayBytes[h] = d;
    }
    // The few characters the display side lacks (the euro pages' ISO 8859-1
    // leftovers, 285's overline) take the bytes its own characters leave
    // free: their old ISO 8859-1 byte where that is free, else the free
    // bytes in order. The screen shows them as what they are all the same.
    for (std::size_t h = 0; h < 256; ++h) {
        // The test against 256 must come before the lookup in 'taken', which has only 256 entries.
        // For example, U+00A6 is not in ISO 8859-15, so on a euro page it keeps byte 0xA6 if no
        // other character was converted to it.
        if (displayBytes[h] >= 0 || characters[h] >= 256 || taken[characters[h]]) continue;
        taken[characters[h]] = true;
        displayBytes[h] = static_cast<int>(characters[h]);
    }
    // 'free' only moves forward, since a taken byte is not released. A character such as U+203E,
    // too high for the pass above, gets the lowest byte left.
    std::size_t free = 0;
    for (std::size_t h = 0; h < 256; ++h) {
        if (displayBytes[h] >= 0) continue;
        while (free < 256 && taken[free])
            ++free;
        if (free == 256) {
            result.error = "Code page " + number + " does not convert one to one";
            return result;
        }
        taken[free] = true;
        displayBytes[h] = static_cast<int>(free);
    }
    // Each display byte now belongs to one host byte, so this fills all three tables completely.
    // If host byte 0x9F is the euro sign with display byte 0xA4, then EbcdicToAscii[0x9F] is 0xA4,
    // AsciiToEbcdic[0xA4] is 0x9F and screenCharacters[0xA4] is U+20AC.
    for (std::size_t h = 0; h < 256; ++h) {
        const auto d = static_cast<std::size_t>(displayBytes[h]);
        result.page.tables.EbcdicToAscii[h] = static_cast<std::uint8_t>(d);
        result.page.tables.AsciiToEbcdic[d] = static_cast<std::uint8_t>(h);
        result.page.screenCharacters[d] = static_cast<char16_t>(characters[h]);
    }
    result.built = true;
    return result;
}

namespace {

// What BuildCodePage makes of a host page: the system's conversions do not
// change while the program runs, so each page is built once. Any other
// number is refused at once and not kept.
const CodePageBuild& BuiltPage(const std::string& number) {
    static std::map<std::string, CodePageBuild, std::less<>> built;
    // The next unknown number overwrites this, so a reference to it is good only until then.
    // References into the map stay valid as it grows.
    static CodePageBuild refused;
    if (!FindPage(number)) {
        refused = BuildCodePage(number);
        return refused;
    }
    const auto kept = built.find(number);
    if (kept != built.end()) return kept->second;
    // A failed build of a listed page is kept too, and is not tried again.
    return built.emplace(number, BuildCodePage(number)).first->second;
}

} // namespace

// The state is written only after the page is known to be good, and page and number change
// together. 1047 does not depend on iconv at all.
bool SelectCodePage(const std::string& number, std::string& error) {
    if (number == DefaultCodePage) {
        static const CodePage builtIn = BuiltInPage();
        State().page = builtIn;
    } else {
        const CodePageBuild& build = BuiltPage(number);
        if (!build.built) {
            error = build.error;
            return false;
        }
        State().page = build.page;
    }
    State().number = number;
    // A language file in force keeps its own pair.
    if (NamesBuiltInLanguage(Settings.languageFile)) RestoreBuiltInTables();
    return true;
}

void ResetCodePage() {
    // CodeTables and the screen's characters are not touched here; RestoreBuiltInTables brings
    // them in line with the page.
    static const CodePageState fresh;
    State() = fresh;
}

// The reference is to the state itself, so a later selection changes what it shows.
const CodePage& CurrentCodePage() {
    return State().page;
}

const std::string& CurrentCodePageNumber() {
    return State().number;
}
