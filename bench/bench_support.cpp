#include "bench_support.h"

#include "core/code_tables.h"
#include "core/session.h"
#include "platform/window.h"
#include "shell/program_state.h"
#include "shell/startup.h"

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QApplication> application;
std::string directory;

void AppendAddress(std::vector<std::uint8_t>& r, int address) {
    r.push_back(AddressCode[static_cast<std::size_t>((address >> 6) & 0x3F)]);
    r.push_back(AddressCode[static_cast<std::size_t>(address & 0x3F)]);
}

} // namespace

bool StartBenchProgram(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    char pattern[] = "/tmp/mrx3270-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    directory = pattern;
    ::setenv("MRX3270", directory.c_str(), 1);
    ResetAllState();
    int exitCode = 0;
    if (!StartProgram("", exitCode)) return false;
    plat::ProcessPendingMessages();
    return plat::IsWindowAlive(MainWindow.window);
}

void StopBenchProgram() {
    if (plat::IsWindowAlive(MainWindow.window)) plat::DestroyMainWindow(MainWindow.window);
    ResetAllState();
    if (!directory.empty()) std::filesystem::remove_all(directory);
    application.reset();
}

std::vector<std::uint8_t> Ebcdic(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (unsigned char c : text)
        out.push_back(BuiltInAsciiToEbcdic[c]);
    return out;
}

std::vector<std::uint8_t> FullScreenWrite(int rows, int fields, const std::string& label) {
    static const std::uint8_t attributes[] = {0x60, 0x40, 0xE8, 0xC8};
    const int size = rows * 80;
    std::vector<std::uint8_t> r{0xF5, 0xC2}; // Erase/Write, restore keyboard
    for (int f = 0; f < fields; ++f) {
        const int start = f * size / fields;
        const int next = (f + 1) * size / fields;
        r.push_back(0x11); // SBA
        AppendAddress(r, start);
        r.push_back(0x1D); // SF
        r.push_back(attributes[f % 4]);
        for (int p = start + 1; p < next; ++p) {
            const std::size_t i = static_cast<std::size_t>(p - start - 1);
            const char c = f == 0 && i < label.size() ? label[i] : static_cast<char>('A' + p % 26);
            r.push_back(BuiltInAsciiToEbcdic[static_cast<unsigned char>(c)]);
        }
    }
    r.push_back(0x11);
    AppendAddress(r, 81);
    r.push_back(0x13); // IC
    return r;
}

std::vector<std::uint8_t> Framed(const std::vector<std::uint8_t>& record) {
    std::vector<std::uint8_t> wire;
    wire.reserve(record.size() + 8);
    for (std::uint8_t b : record) {
        wire.push_back(b);
        if (b == 0xFF) wire.push_back(0xFF);
    }
    wire.push_back(0xFF); // IAC
    wire.push_back(0xEF); // EOR
    return wire;
}

int ListenOnLoopback(std::uint16_t& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}
