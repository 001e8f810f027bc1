// The real program on the offscreen platform, connected to a host through
// the real socket layer, with the screen read back as text.
#pragma once

#include "support/program_fixture.h"

#include <string>

class SessionProgramTest : public ProgramTest {
  protected:
    void SetUp() override;
    // Connects as the Connect command does, with the settings as they are.
    void Connect(const std::string& host, int port);
    static std::string Row(int row);
    static std::string AllRows();
    static std::string Log(); // every line of the message log
    bool Logged(const std::string& part) const;
    bool WaitForRow(int row, const std::string& text, int timeoutMs = 5000);
    void Type(const std::string& text);
    void Enter();
    void Key(int qtKey); // a key of Qt::Key on the window
    void Button(int id); // a push button of the 3270 view
};
