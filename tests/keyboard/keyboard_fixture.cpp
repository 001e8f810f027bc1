/*
 * Puts the global screen model into a known 3270 state and gives tests the means to drive it. A
 * test lays out fields in the attribute and character planes, presses keys through the editing
 * functions, then reads the planes back as text or collects sent bytes from the host end of a
 * socket pair. Screen, Settings and the code tables are shared by the whole process, so
 * KeyboardTest resets the state before and after each test.
 */
#include "keyboard_fixture.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "shell/program_state.h"
#include "tn3270/editing.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

void ScreenHelpers::InstallTestTranslation() {
    auto& table = CodeTables.AsciiToEbcdic;
    const char* rows[] = {"ABCDEFGHI", "JKLMNOPQR", "STUVWXYZ"};
    // EBCDIC letters lie in three separate runs, hence a start for each row. Lower case is 0x40
    // below: A is 0xC1 and a is 0x81.
    const std::uint8_t starts[] = {0xC1, 0xD1, 0xE2};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            table[static_cast<std::uint8_t>(rows[r][i])] = static_cast<std::uint8_t>(starts[r] + i);
            table[static_cast<std::uint8_t>(rows[r][i] + 32)] =
                static_cast<std::uint8_t>(starts[r] + i - 0x40);
        }
    for (int d = 0; d < 10; ++d)
        table[static_cast<std::size_t>('0' + d)] = static_cast<std::uint8_t>(0xF0 + d);
    table[' '] = 0x40;
    // DUP and field mark keep their own codes.
    table[0x1C] = 0x1C;
    table[0x1E] = 0x1E;
}

SocketPair::SocketPair() {
    int pair[2];
    // On failure both ends stay -1, which KeyboardTest::SetUp catches.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
        program = pair[0];
        host = pair[1];
    }
}

SocketPair::~SocketPair() {
    ::close(program);
    ::close(host);
}

Bytes SocketPair::Received() const {
    Bytes out;
    std::uint8_t block[4096];
    for (;;) {
        // MSG_DONTWAIT makes recv fail once nothing is waiting, which ends the loop instead of
        // blocking. What is read is gone, so the next call returns only newer bytes.
        const ssize_t n = ::recv(host, block, sizeof block, MSG_DONTWAIT);
        if (n <= 0) break;
        out.insert(out.end(), block, block + n);
    }
    return out;
}

void KeyboardTest::SetUp() {
    ResetAllState();
    SetScreenGeometry(24);
    ResetStatusLine();
    MainWindow.ConnectionState = Mode3270;
    Screen.LastAid = 0x60;
    Screen.ScreenShown = 1;
    Settings.beep = "on";
    InstallTestTranslation();
    ASSERT_GE(socket, 0);
    // The beep counter runs on across tests, so Beeps() reports the difference from here.
    beepsAtStart = plat::BeepCount();
}

void KeyboardTest::TearDown() {
    ResetAllState();
}

void ScreenHelpers::Field(int p, std::uint8_t a, const std::string& text) {
    // The attribute's six bits go under 0xC0, so 0x20 is stored as 0xE0.
    Screen.AttrBuffer[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(0xC0 | (a & 0x3F));
    Screen.CharBuffer[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(DisplayClassOf(a));
    Text(NextAddress(p), text);
}

// An underscore writes a null, matching Chars(), so layouts and expectations read alike.
void ScreenHelpers::Text(int p, const std::string& text) {
    for (char c : text) {
        Screen.CharBuffer[static_cast<std::size_t>(p)] =
            c == '_' ? 0 : static_cast<std::uint8_t>(c);
        p = NextAddress(p);
    }
}

std::string ScreenHelpers::Chars(int p, int n) {
    std::string out;
    for (int i = 0; i < n; ++i, p = NextAddress(p)) {
        const auto c = Screen.CharBuffer[static_cast<std::size_t>(p)];
        out += c == 0 ? '_' : c == 0x1C ? '*' : c == 0x1E ? ';' : static_cast<char>(c);
    }
    return out;
}

bool ScreenHelpers::Modified(int attribute) {
    return (Screen.AttrBuffer[static_cast<std::size_t>(attribute)] & 0x01) != 0;
}

int KeyboardTest::Beeps() const {
    return plat::BeepCount() - beepsAtStart;
}

void ScreenHelpers::Press(std::uint16_t code) {
    // Codes below 1000 are characters, the rest key functions.
    if (code < 1000)
        TypeChar(code, Screen.InsertMode);
    else
        CarryOutKeyFunction(code, Screen.InsertMode);
}

void ScreenHelpers::Press(const std::vector<std::uint16_t>& codes) {
    for (std::uint16_t code : codes)
        Press(code);
}

Bytes ScreenHelpers::Address(int p) {
    // Two six-bit halves: position 161 gives indexes 2 and 33.
    return {AddressCode[static_cast<std::size_t>(p >> 6)],
            AddressCode[static_cast<std::size_t>(p & 63)]};
}

Bytes ScreenHelpers::Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each field runs up to the next attribute. Positions not written keep their contents, so the
// planes should be blank beforehand.
void ScreenHelpers::LayOutStandardScreen() {
    Field(0, 0x20, "PROTECTED");
    Field(10, 0x00);
    Field(16, 0x20, "ALSO PROT");
    Field(30, 0x10);
    Field(35, 0x20);
    Field(160, 0x00);
    Field(170, 0x00);
}
