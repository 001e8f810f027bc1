// The national characters of the host's code page: the bytes where the
// country pages differ, each sent as the raw byte, so that the terminal's
// own table decides what it shows.
#include "session.h"

#include "ebcdic.h"

#include <cstdio>

namespace demohost {

namespace {

// The variant positions of the country pages, and the currency sign that
// the euro pages replace.
constexpr std::uint8_t kNationalBytes[] = {
    0x4A, 0x4F, 0x5A, 0x5B, 0x5C, 0x5F, 0x6A, 0x79, 0x7B, 0x7C,
    0x7F, 0x9F, 0xA1, 0xB0, 0xBA, 0xBB, 0xC0, 0xD0, 0xE0,
};
constexpr int kPerColumn = 7;

std::string Hex(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

} // namespace

int NationalRow(int index) {
    return 4 + index % kPerColumn;
}

int NationalColumn(int index) {
    return 10 + 20 * (index / kPerColumn);
}

void ShowNational(Session& s, Host& host, const std::string& message) {
    RecordWriter w = BeginScreen(s, Screen::National, "NATIONAL CHARACTERS",
                                 "PF3=Return  Clear=Redraw", message);
    w.Label(2, 1, "Code page " + CodePageNumber() + ": each host byte and the character it shows");
    int index = 0;
    for (std::uint8_t byte : kNationalBytes) {
        // The byte's hex code, a blank, then the byte itself.
        w.Label(NationalRow(index), NationalColumn(index), Hex(byte) + " ");
        w.HostCode(byte);
        ++index;
    }
    host.Send(w.bytes(), "national characters of code page " + CodePageNumber());
}

void NationalKey(Session& s, const AidRecord& r, Host& host) {
    if (PfNumber(r.aid) == 3) return ShowMenu(s, host);
    ShowMessage(s, host, KeyNotUsed(r));
}

} // namespace demohost
