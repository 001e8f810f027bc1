// The keyboard map of the INI file's [keymap] section: lines KEY=ACTION,
// applied before the built-in keys. A key the map does not name works as
// it always has.
#pragma once

#include "platform/key_stroke.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class MappedAction {
    KeyFunction, // a KeyAction code
    Reset,
    DeleteBackspace,
    Command, // a menu command
    Reconnect,
    None,
    String,
};

struct KeyMapEntry {
    plat::KeyStroke stroke;
    std::string keyText;    // as the file has it
    std::string actionText; // as the file has it
    MappedAction action = MappedAction::None;
    std::uint16_t code = 0; // KeyAction code or command id
    std::string text;       // String: the bytes to type; '\n' is Enter, '\t' Tab
    int line = 0;
};

struct KeyMapState {
    std::vector<KeyMapEntry> entries; // in file order; a later line for the same key wins
};
extern KeyMapState KeyMap;

// Reads the map from the INI file; a line that does not parse is reported in
// the message log with its line number and left out.
void ReadKeyMap(const std::string& iniPath);
// The same on the file's bytes already read.
void ReadKeyMapBytes(std::string_view bytes);
// One line's KEY and ACTION into an entry; false with the reason.
bool ParseKeyMapLine(const std::string& key, const std::string& action, KeyMapEntry& entry,
                     std::string& error);
// The map's turn at a key press (see plat::KeyStrokeFilter).
bool KeyMapFilter(const plat::KeyStroke& stroke, bool act);
void ResetKeyMap();

// Help's Keyboard Mapping page: the keys as they are mapped now, from the
// INI file and built in.
std::string KeyMappingPage();
