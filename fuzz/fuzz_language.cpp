// Any bytes as the language file: the start-up loader, the dialogs' check
// and selection, then a host write shown and read back through the tables
// the file supplied (which may map anything to nulls, IAC or controls). The
// bytes go in as a reading of the file would hand them on: the program's
// finding and opening of the file by its name is input-independent.
//
// Input: one set-up byte (bit 0 through SelectLanguage, bit 1 nulls off,
// bits 2-3 the read command: Read Buffer, Read Modified, Read Modified All),
// then the file.
#include "core_harness.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "net/connection.h"
#include "tn3270/inbound.h"

#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCoreOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    const std::uint8_t* file = nullptr;
    const std::size_t fileSize = in.Take(size, file);
    fuzz::ResetCore(24);
    if (setup & 2) Settings.yaleNulls = "off";
    const std::string_view bytes(reinterpret_cast<const char*>(file), fileSize);

    const CodeTableSet before = CodeTables;
    const bool complete = fileSize >= 512;
    CodeTableSet checked;
    if (LanguageTablesOf(bytes, checked) != complete)
        fuzz::Fail("CheckLanguageFile", "wrong verdict on " + std::to_string(fileSize) + " bytes");
    if (setup & 1) {
        if (SelectLanguageBytes("language.bin", bytes) != complete)
            fuzz::Fail("SelectLanguage", "wrong verdict on " + std::to_string(fileSize) + " bytes");
    } else {
        LoadLanguageBytes(bytes);
    }
    if (complete) {
        if (std::memcmp(CodeTables.EbcdicToAscii.data(), file, 256) != 0 ||
            std::memcmp(CodeTables.AsciiToEbcdic.data(), file + 256, 256) != 0)
            fuzz::Fail("the language file", "tables differ from the file");
    } else if (std::memcmp(&before, &CodeTables, sizeof before) != 0) {
        fuzz::Fail("the language file", "a short file changed the tables");
    }

    // Every host byte through the new table, then a reply that reads it back.
    fuzz::Negotiate3270();
    std::uint8_t record[2 + 256 + 3 + 256];
    std::size_t n = 0;
    record[n++] = 0xF5;
    record[n++] = 0xC3;
    for (int b = 0x40; b < 256; ++b)
        record[n++] = static_cast<std::uint8_t>(b);
    record[n++] = 0x1D;
    record[n++] = 0x40; // an unprotected field with MDT clear
    for (int b = 0x40; b < 0x80; ++b)
        record[n++] = static_cast<std::uint8_t>(b);
    ProcessInboundRecord(CurrentSocket, record, record + n);
    fuzz::CheckModelInvariants("a write through the language file's table");
    static const std::uint8_t reads[4] = {0x02, 0xF6, 0x6E, 0xF2};
    const std::uint8_t* command = &reads[(setup >> 2) & 3];
    ProcessInboundRecord(CurrentSocket, command, command + 1);
    fuzz::DropSent();
    fuzz::CheckModelInvariants("a read reply through the language file's table");
    RestoreBuiltInTables();
    return 0;
}
