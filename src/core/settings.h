// The configuration of one run: built-in defaults, the INI file and the
// command line, read once at start-up. Dialogs change fields and write their
// own keys back.
#pragma once

#include "core/security_setting.h"
#include "core/terminal_model.h"
#include "platform/win_types.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* ProgramName = "MRX3270";

struct ColourSet {
    plat::Colour background = plat::MakeColour(0, 0, 0);
    plat::Colour unprotectedDim = plat::MakeColour(255, 255, 255);
    plat::Colour unprotectedBright = plat::MakeColour(255, 255, 0);
    plat::Colour protectedDim = plat::MakeColour(0, 255, 255);
    plat::Colour protectedBright = plat::MakeColour(255, 0, 0);
    // The seven colours a host names on an IBM-3279; neutral is drawn as white.
    plat::Colour blue = plat::MakeColour(90, 140, 255);
    plat::Colour red = plat::MakeColour(255, 60, 60);
    plat::Colour pink = plat::MakeColour(255, 120, 220);
    plat::Colour green = plat::MakeColour(40, 230, 40);
    plat::Colour turquoise = plat::MakeColour(60, 230, 230);
    plat::Colour yellow = plat::MakeColour(255, 255, 60);
    plat::Colour white = plat::MakeColour(255, 255, 255);
};

// A host name that designates no real host (RFC 2606 reserves .invalid).
inline constexpr const char* PlaceholderHostName = "mainframe.invalid";

struct SettingsRecord {
    std::string iniPath;                        // full path of the INI file
    std::string hostName = PlaceholderHostName; // at most 79 characters
    std::uint16_t port = 23;
    std::string autoConnect = "no"; // "auto" while a command-line host is handled
    std::string termType = "IBM-3278-2";
    int dynamicRows = 24; // the alternate size of IBM-DYNAMIC
    int dynamicColumns = 80;
    bool tn3270e = true;                // TN3270E=yes|no
    std::string luName;                 // LUNAME=, at most 8 characters; empty: any LU
    Security security = Security::None; // SECURITY=none|tls|starttls
    std::string caFile;                 // CAFILE=: empty, the system's certificate store
    std::string certFile, keyFile;      // CERTFILE=, KEYFILE=: a client certificate
    int buttonLine1 = 1;
    int buttonLine2 = 0;
    std::string beep = "on";
    std::string exitOnClose = "no";
    std::string yaleNulls = "on";
    std::string underlineInput = "yes";         // unprotected fields underlined
    std::string autoReconnect = "no";           // connect again after the host closes
    std::string languageFile = "English(U.S.)"; // at most 127 characters
    std::string codePage = "1047";              // the host code page's number
    ColourSet colours;
    plat::LogFont font;
};

extern SettingsRecord Settings;

// The main window's caption, also the title of every message box.
extern std::string WindowCaption;

// Case-insensitive comparison of the first n characters; a shorter text is
// never equal to a longer word.
bool MatchesWord(const std::string& text, const char* word, std::size_t n);
inline bool IsYes(const std::string& text) {
    return MatchesWord(text, "yes", 3);
}
inline bool IsOn(const std::string& text) {
    return MatchesWord(text, "on", 2);
}

// Reads a yes/no key of the program's section at the moment of use.
bool IniSwitchIsYes(const char* key);

// Decimal number as the old atoi read it: leading blanks, optional sign,
// digits up to the first non-digit; no digits give 0.
long ParseDecimal(std::string_view text);
// "r,g,b" into a colour; -1 when the text is not three comma-separated fields.
int ParseColourTriple(std::string_view text, plat::Colour& colour);

// What the command line asks of this run; empty fields leave the INI file's
// values in force.
struct RunOptions {
    std::string host;
    // The port as the old second word: decimal, taken modulo 65536; 0 or no
    // number at all means the INI file's PORT. Empty: port 23.
    std::string port;
    std::string iniDirectory; // before the environment variable
    std::string codePage;
    int model = 0; // 2 to 5: the terminal type IBM-3278-N
    std::string luName;
    std::optional<Security> security;
    std::string caFile;
};
// The old command-line text, "HOST [PORT]", as options.
RunOptions RunOptionsFromText(const std::string& commandLine);

// The steps of start-up that fill the record, each usable on its own.
std::string LocateIniFile(); // environment, else current directory
std::string IniFileIn(const std::string& directory);
void ApplyCommandLineHost(const RunOptions& options);
void ReadFontSection();
void ReadTermType(); // also sets the terminal model and the screen geometry
// The model a terminal type names; an unknown name becomes IBM-3278-2 (and
// 'termType' is changed to it). A bad dynamic size is reported and 24 x 80 used.
TerminalModel ModelOfTermType(std::string& termType);
void ReadColours();
void ReadSwitches();                                 // button lines, beep, exit, nulls
void ReadCodePageSetting(const std::string& chosen); // the INI file's unless one is chosen
void ReadLanguageSetting();                          // may load the language file
void ReadHostSettings();                             // hostName, port, autoConnect
void ReadSessionSettings();                          // TN3270E, LU name, security and certificates
// An LU name RFC 2355 allows: 1 to 8 letters, digits, '@', '#', '$'.
bool IsValidLuName(const std::string& name);
void ReadAllSettings(const RunOptions& options); // all of the above in order
void ReadAllSettings(const std::string& commandLine);

// Fresh defaults for a new run (and for each test).
void ResetSettings();
