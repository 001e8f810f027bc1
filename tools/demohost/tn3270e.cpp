/*
 * Supplies the pieces of the host's TN3270E negotiation: it converts function lists between text
 * and bits, hands out LU names, maps device types to screen sizes, and builds subnegotiations and
 * BIND images. Nearly all of it is pure computation on the arguments. The exception is the pool,
 * one flag per LU shared by the whole process: a name obtained from ClaimLu stays taken until
 * ReleaseLu is called with it. No lock guards the flags, so claims and releases have to come from
 * one thread.
 */
#include "tn3270e.h"

#include "telnet.h"

#include <array>
#include <cctype>

namespace demohost::tn3270e {
namespace {

// Entry i belongs to PoolName(i), so entry 0 is DEMO0001.
std::array<bool, kPoolSize> inUse{};

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct FunctionName {
    std::uint8_t code;
    const char* name;
};
// Codes 1 and 3 are listed so that FunctionNames can show them when a client asks;
// ParseFunctionNames refuses them because kAllFunctions lacks their bits.
constexpr FunctionName kFunctionNames[] = {
    {BIND_IMAGE, "BIND-IMAGE"}, {0x01, "DATA-STREAM-CTL"}, {RESPONSES, "RESPONSES"},
    {0x03, "SCS-CTL-CODES"},    {SYSREQ, "SYSREQ"},
};

} // namespace

// Names come out in table order, separated by blanks: 0x05 gives "BIND-IMAGE RESPONSES".
std::string FunctionNames(Functions set) {
    std::string names;
    for (const FunctionName& f : kFunctionNames) {
        if (!(set & Bit(f.code))) continue;
        if (!names.empty()) names += ' ';
        names += f.name;
    }
    return names.empty() ? "none" : names;
}

// The comma added to the text ends the last word, so nothing is left over after the loop. Empty
// words and NONE add nothing; "bind-image, sysreq" gives 0x01 | 0x10 = 0x11. On false, set keeps
// the names accepted before the unknown one.
bool ParseFunctionNames(const std::string& text, Functions& set) {
    set = 0;
    std::string word;
    const std::string all = Upper(text) + ",";
    for (char c : all) {
        if (c != ',' && c != ' ') {
            word += c;
            continue;
        }
        if (word.empty() || word == "NONE") {
            word.clear();
            continue;
        }
        bool known = false;
        for (const FunctionName& f : kFunctionNames)
            if (word == f.name && (kAllFunctions & Bit(f.code))) {
                set = static_cast<Functions>(set | Bit(f.code));
                known = true;
            }
        if (!known) return false;
        word.clear();
    }
    return true;
}

// The prefix leaves room for one digit, so the name has eight characters only for index 0 to 8.
std::string PoolName(int index) {
    return "DEMO000" + std::to_string(index + 1);
}

std::string ClaimLu(const std::string& requested, std::uint8_t& reason) {
    const std::string name = Upper(requested);
    for (int i = 0; i < kPoolSize; ++i) {
        if (!name.empty() && name != PoolName(i)) continue;
        if (!inUse[static_cast<std::size_t>(i)]) {
            inUse[static_cast<std::size_t>(i)] = true;
            return PoolName(i);
        }
        // A named LU that is taken ends the search; with an empty name the loop moves on to the
        // next one.
        if (!name.empty()) break;
    }
    bool known = name.empty(); // an empty name: the whole pool is in use
    for (int i = 0; i < kPoolSize; ++i)
        known = known || name == PoolName(i);
    // Written only on refusal; after a successful claim the caller's reason is unchanged.
    reason = known ? REASON_DEVICE_IN_USE : REASON_INV_NAME;
    return {};
}

// Compares exactly, so it needs the upper-case name ClaimLu returned. An empty or unknown name
// matches no entry and changes nothing.
void ReleaseLu(const std::string& name) {
    for (int i = 0; i < kPoolSize; ++i)
        if (name == PoolName(i)) inUse[static_cast<std::size_t>(i)] = false;
}

namespace {
struct Model {
    char digit;
    int rows, columns;
};
constexpr Model kModels[] = {{'2', 24, 80}, {'3', 32, 80}, {'4', 43, 80}, {'5', 27, 132}};

// Case-sensitive. After the prefix, only one digit or a digit with "-E" is accepted:
// "IBM-3278-5-E" leaves "5-E" and gives 27 x 132, while "IBM-3278-25" leaves two characters and
// gives null.
const Model* ModelOf(const std::string& type) {
    if (type == "IBM-DYNAMIC") return &kModels[0];
    const std::string prefix = "IBM-3278-";
    if (type.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::string rest = type.substr(prefix.size());
    if (rest.size() != 1 && rest.size() != 3) return nullptr;
    if (rest.size() == 3 && rest.substr(1) != "-E") return nullptr;
    for (const Model& m : kModels)
        if (m.digit == rest[0]) return &m;
    return nullptr;
}
} // namespace

int AlternateRowsOf(const std::string& deviceType) {
    const Model* m = ModelOf(deviceType);
    return m ? m->rows : 0;
}

int AlternateColumnsOf(const std::string& deviceType) {
    const Model* m = ModelOf(deviceType);
    return m ? m->columns : 0;
}

Functions Acceptable(Functions requested, Functions offered) {
    return static_cast<Functions>(requested & offered & kAllFunctions);
}

std::string Subnegotiation(const Bytes& body) {
    std::string out = {static_cast<char>(telnet::IAC), static_cast<char>(telnet::SB),
                       static_cast<char>(OPTION)};
    for (std::uint8_t b : body) {
        out += static_cast<char>(b);
        // An undoubled 0xFF in the body would be read as the start of a telnet command and could
        // end the subnegotiation early.
        if (b == telnet::IAC) out += static_cast<char>(b);
    }
    out += static_cast<char>(telnet::IAC);
    out += static_cast<char>(telnet::SE);
    return out;
}

Bytes BindImage(int alternateRows, int alternateColumns, std::uint8_t sizeCode) {
    // BIND RU: request code 31, format and FM/TS profiles, the LU 2
    // presentation-space profile at byte 14, and the screen sizes at bytes
    // 20 to 24.
    Bytes bind(26, 0);
    bind[0] = 0x31;
    bind[1] = 0x01;  // cold, format 1
    bind[2] = 0x03;  // FM profile 3
    bind[3] = 0x03;  // TS profile 3
    bind[14] = 0x02; // LU type 2
    bind[15] = 0x80; // extended data stream: query the device
    bind[20] = 24;
    bind[21] = 80;
    // Each size gets one byte, so values must stay below 256; the largest in kModels are 43 rows
    // and 132 columns.
    bind[22] = static_cast<std::uint8_t>(alternateRows);
    bind[23] = static_cast<std::uint8_t>(alternateColumns);
    bind[24] = sizeCode;
    return bind;
}

} // namespace demohost::tn3270e
