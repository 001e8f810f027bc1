// A fresh program for each test: a temporary INI directory named by the
// MRX3270 variable, every subsystem reset, message boxes answered by the
// test, and the real main window on the offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the INI file before the program starts.
    void WriteIni(const std::string& text);
    // The font of an INI written before the first-start face: tests that
    // count pixels of exactly the text colour need its whole-pixel stems.
    static constexpr const char* OlderIniFont = "[fontdata]\nfontname=Fixedsys\nheight=-12\n";
    std::string ReadIni() const;
    std::string IniPath() const { return directory + "/MRX3270.ini"; }
    // Start-up up to the shown window; false when it ended early.
    bool Start(const std::string& commandLine = "");
    // Delivers pending messages until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
    void Pump(int milliseconds = 0);
    // Sends a menu or button command as the menu bar would.
    void Command(int id);

    std::string directory;
    // Every message box shown: text and caption. Answered with 'answer'.
    std::vector<std::pair<std::string, std::string>> boxes;
    int answer = 1; // IDOK
};
