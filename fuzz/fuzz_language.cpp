// Any bytes as the language file: the start-up loader, the dialogs' check
// and selection, then a host write shown and read back through the tables
// the file supplied (which may map anything to nulls, IAC or controls).
//
// Input: one set-up byte (bit 0 through SelectLanguage, bit 1 nulls off),
// then the file.
#include "harness.h"

#include "net/connection.h"

#include "core/code_tables.h"
#include "core/screen_model.h"
#include "core/settings.h"
#include "tn3270/inbound.h"

#include <cstring>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartProgramOnce(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t setup = in.Byte();
    const std::uint8_t* file = nullptr;
    const std::size_t fileSize = in.Take(size, file);
    fuzz::ResetProgram(24);
    if (setup & 2) Settings.yaleNulls = "off";
    const std::string path = fuzz::ScratchDirectory() + "/language.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(fileSize));

    const CodeTableSet before = CodeTables;
    const bool complete = fileSize >= 512;
    if ((CheckLanguageFile(path) == 0) != complete)
        fuzz::Fail("CheckLanguageFile", "wrong verdict on " + std::to_string(fileSize) + " bytes");
    if (setup & 1) {
        if (SelectLanguage(path) != complete)
            fuzz::Fail("SelectLanguage", "wrong verdict on " + std::to_string(fileSize) + " bytes");
    } else {
        LoadLanguageFile(path);
    }
    if (complete) {
        if (std::memcmp(CodeTables.EbcdicToAscii.data(), file, 256) != 0 ||
            std::memcmp(CodeTables.AsciiToEbcdic.data(), file + 256, 256) != 0)
            fuzz::Fail("the language file", "tables differ from the file");
    } else if (std::memcmp(&before, &CodeTables, sizeof before) != 0) {
        fuzz::Fail("the language file", "a short file changed the tables");
    }

    // Every host byte through the new table, then every reply that reads it back.
    fuzz::OpenSession();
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
    for (std::uint8_t command : {0x02, 0xF6, 0x6E}) {
        ProcessInboundRecord(CurrentSocket, &command, &command + 1);
        fuzz::DrainHost();
        fuzz::CheckModelInvariants("a read reply through the language file's table");
    }
    fuzz::CloseSession();
    RestoreBuiltInTables();
    return 0;
}
