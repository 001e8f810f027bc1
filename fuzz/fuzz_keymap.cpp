// The keyboard map: any bytes as the [keymap] section of the INI file
// through the reading of the map, and each line on its own through ParseKeyMapLine.
// Every entry the map keeps names a key whose name (as Help shows it) reads
// back as the same key, and a line that does not parse says why.
//
// Input: the section's lines, KEY=ACTION each.
#include "core_harness.h"

#include "platform/key_stroke.h"
#include "shell/key_map.h"

#include <string>

namespace {

// The same key for the map: each matches a press of the other (Enter is the
// keypad's own key with either flag).
bool SameStroke(const plat::KeyStroke& a, const plat::KeyStroke& b) {
    return plat::Matches(a, b) && plat::Matches(b, a);
}

void CheckEntry(const KeyMapEntry& entry, const char* where) {
    const std::string name = plat::KeyName(entry.stroke);
    const auto again = plat::ParseKeyName(name);
    if (!again || !SameStroke(*again, entry.stroke))
        fuzz::Fail(where, "the key name \"" + name + "\" does not read back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::ResetCore(24);
    ResetKeyMap();

    // Each line on its own.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        KeyMapEntry entry;
        std::string error;
        if (ParseKeyMapLine(line.substr(0, eq), line.substr(eq + 1), entry, error))
            CheckEntry(entry, "ParseKeyMapLine");
        else if (error.empty())
            fuzz::Fail("ParseKeyMapLine", "a refused line without a reason");
    }

    // The whole section as the reading of the INI file hands it on.
    ReadKeyMapBytes("[keymap]\n" + text + "\n");
    for (const KeyMapEntry& entry : KeyMap.entries) {
        CheckEntry(entry, "ReadKeyMap");
        KeyMapFilter(entry.stroke, false);
    }
    (void)KeyMappingPage();
    fuzz::CheckModelInvariants("the keyboard map");
    ResetKeyMap();
    return 0;
}
