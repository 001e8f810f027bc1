// Sessions against hosts that misbehave, through the real socket layer and
// the real main window. Each case ends by checking that the program still
// answers the user, closes the session on the Close command and opens a
// fresh 3270 session that shows a screen.
#pragma once

#include "support/program_fixture.h"
#include "support/scripted_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

// The option commands a 3270 host sends, and the program's exact replies.
std::string Negotiation();
std::string NegotiationReplies();
// One record with IAC doubled and IAC EOR behind it.
std::string Record(const std::string& body);
// Erase/Write with keyboard restore, an unprotected field, the text and
// the cursor behind it.
std::string ScreenRecord(const std::string& ebcdicText);
// Text in EBCDIC (letters, digits, blanks).
std::string Ebcdic(const std::string& text);
// 12-bit buffer address in the two-byte wire form.
std::string Address(int p);

} // namespace hostile

class HostileHostTest : public ProgramTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Connects through the program's own automatic connection.
    bool Connect(ScriptedHost& host);
    // Connects and lets the host negotiate 3270 mode first.
    bool Connect3270(ScriptedHost& host);
    // The message loop delivers a posted event within the time.
    bool Responsive(int timeoutMs = 2000);
    bool Logged(const std::string& line) const;
    bool LoggedPrefix(const std::string& prefix) const;
    std::vector<std::string> LinesSinceMark() const;
    void Mark();
    std::string ScreenText(int from, int count) const;
    // The screen model is within its bounds and nothing lies past the screen.
    void ExpectModelInBounds() const;
    // Close, then a new session on a well-behaved host shows its screen and
    // takes a typed character.
    void ExpectCloseAndNewSessionWork();

    std::size_t mark = 0;
};
