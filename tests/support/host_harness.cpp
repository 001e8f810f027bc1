/*
 * Starts the demohost program as a child process and talks to it over a loopback socket as a
 * TN3270 terminal. HostProcess reads the port numbers from the child's standard output; a Client
 * connects to a port, negotiates and cuts the byte stream into records. Screen::Apply plays a
 * record into character and attribute buffers that can be read as text, and AidRecord builds a
 * reply for SendRecord. Connect must come before Negotiate, and plain data bytes go into records
 * only once Negotiate has set inRecords_.
 */
#include "support/host_harness.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest {
namespace {

// Code page 1047 for the printable ASCII characters 0x20 to 0x7E.
constexpr std::uint8_t kPrintable[95] = {
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xAD, 0xE0, 0xBD, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1,
};

// The 3270 graphic codes of the 6-bit values.
constexpr std::uint8_t kSixBit[64] = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
};

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as a wait without end.
int MsLeft(Clock::time_point deadline) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

// Reads one line from fd within the time; empty when none came.
std::string ReadLine(int fd, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    char c;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, MsLeft(deadline)) <= 0) return {};
        // Reading byte by byte leaves what follows the newline in the pipe for the next call.
        if (read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
}

} // namespace

// The table starts at the space, so 'A' (0x41) takes entry 33, which is 0xC1. Anything outside it
// becomes 0x40, the EBCDIC space.
std::uint8_t Ebcdic(char ascii) {
    const auto c = static_cast<unsigned char>(ascii);
    return c >= 0x20 && c < 0x7F ? kPrintable[c - 0x20] : 0x40;
}

char Ascii(std::uint8_t ebcdic) {
    if (ebcdic == 0) return ' ';
    for (int i = 0; i < 95; ++i)
        if (kPrintable[i] == ebcdic) return static_cast<char>(0x20 + i);
    return '?';
}

Bytes EbcdicText(const std::string& text) {
    Bytes out;
    for (char c : text)
        out.push_back(Ebcdic(c));
    return out;
}

// Splits a 12-bit buffer address into two 6-bit halves. Address 410 (row 5, column 10) gives 6 and
// 26, sent as 0xC6 0x5A; DecodeAddress takes the low six bits back: 6 * 64 + 26.
Bytes Address(int address) {
    return {kSixBit[(address >> 6) & 0x3F], kSixBit[address & 0x3F]};
}

int DecodeAddress(std::uint8_t high, std::uint8_t low) {
    return ((high & 0x3F) << 6) | (low & 0x3F);
}

// Returns once the expected listener lines were read or given up on. A port whose line did not
// come stays 0.
HostProcess::HostProcess(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        std::string path = MRX_DEMOHOST_PATH;
        argv.push_back(path.data());
        // execv wants pointers to writable characters, and this copy must not change once argv
        // points into it.
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    // With its own write ends open the parent would never see end of file after the child ends.
    close(out[1]);
    close(err[1]);
    stdoutFd_ = out[0];
    stderrFd_ = err[0];
    fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
    // One line per listener, the 3270 port first.
    int listeners = 1;
    for (const std::string& a : args)
        listeners += a == "--line-port" || a == "--tls-port";
    for (int i = 0; i < listeners; ++i) {
        const std::string line = ReadLine(stdoutFd_, 5000);
        const std::size_t at = line.rfind(" port ");
        const int value = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
        if (line.compare(0, 21, "demohost listening on") == 0) port = value;
        if (line.compare(0, 23, "demohost TLS service on") == 0) tlsPort = value;
        if (line.compare(0, 29, "demohost line-mode service on") == 0) linePort = value;
    }
}

HostProcess::~HostProcess() {
    Stop();
    if (stdoutFd_ >= 0) close(stdoutFd_);
    if (stderrFd_ >= 0) close(stderrFd_);
}

const std::string& HostProcess::Log() {
    char block[4096];
    ssize_t n;
    while (stderrFd_ >= 0 && (n = read(stderrFd_, block, sizeof block)) > 0)
        log_.append(block, static_cast<std::size_t>(n));
    return log_;
}

bool HostProcess::WaitForLog(const std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches the log from its start, so text logged before the call counts too.
    while (Log().find(text) == std::string::npos) {
        if (Clock::now() >= deadline) return false;
        usleep(5000);
    }
    return true;
}

bool HostProcess::Running() {
    if (pid_ <= 0) return false;
    int status;
    return waitpid(pid_, &status, WNOHANG) == 0;
}

// SIGKILL after five seconds keeps a hanging child from blocking the test. Clearing pid_ makes a
// later call, such as the destructor's, return -1 without signalling a reused process id.
int HostProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        usleep(5000);
    }
    pid_ = -1;
    // The child has ended, so this picks up the last lines it left in the pipe.
    Log();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Client::~Client() {
    if (fd_ >= 0) close(fd_);
}

bool Client::Connect(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

void Client::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void Client::SendRaw(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection fail instead of raising SIGPIPE, which
        // would end the test process.
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Record 7D FF goes out as 7D FF FF FF EF: the data byte doubled, then IAC EOR.
void Client::SendRecord(const Bytes& record) {
    Bytes wire;
    for (std::uint8_t b : record) {
        wire.push_back(b);
        if (b == IAC) wire.push_back(IAC);
    }
    wire.push_back(IAC);
    wire.push_back(EOR);
    SendRaw(wire);
}

// Tests the condition before reading, so input already parsed can satisfy it at once. One deadline
// spans all the reads.
bool Client::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (closed) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, MsLeft(deadline)) <= 0) return condition();
        std::uint8_t block[4096];
        const ssize_t n = recv(fd_, block, sizeof block, 0);
        if (n <= 0) {
            closed = true;
            return condition();
        }
        // A block can hold more than the condition asked for; NextRecord hands out surplus records
        // later.
        for (ssize_t i = 0; i < n; ++i)
            Parse(block[i]);
    }
    return true;
}

Bytes Client::NextRecord(int timeoutMs) {
    if (!WaitFor([&] { return records.size() > taken; }, timeoutMs)) return {};
    return records[taken++];
}

bool Client::Negotiate(const std::string& terminalType) {
    const Bytes expected = {TTYPE, 0x01};
    if (!WaitFor([&] { return !options.empty(); })) return false;
    if (options[0] == std::pair{DO, TN3270E}) { // plain TN3270: refuse the enhancements
        SendRaw({IAC, WONT, TN3270E});
        // Dropped so that the host's next option moves to the front, where TTYPE is expected.
        options.erase(options.begin());
        if (!WaitFor([&] { return !options.empty(); })) return false;
    }
    if (options[0] != std::pair{DO, TTYPE}) return false;
    SendRaw({IAC, WILL, TTYPE});
    if (!WaitFor([&] { return !subnegotiations.empty(); }) || subnegotiations[0] != expected)
        return false;
    Bytes is = {IAC, SB, TTYPE, 0x00};
    for (char c : terminalType)
        is.push_back(static_cast<std::uint8_t>(c));
    is.insert(is.end(), {IAC, SE});
    SendRaw(is);
    // The DO TTYPE still in the list counts as one, so four more verbs must arrive before the four
    // answers go out.
    if (!WaitFor([&] { return options.size() >= 5; })) return false;
    SendRaw({IAC, WILL, EOR_OPT, IAC, DO, EOR_OPT, IAC, WILL, BINARY, IAC, DO, BINARY});
    inRecords_ = true;
    return WaitFor([&] { return !records.empty(); });
}

// The state lives in the object, so a command split between two recv blocks is still put together.
void Client::Parse(std::uint8_t b) {
    switch (state_) {
    case Data:
        if (b == IAC)
            state_ = Iac;
        else if (inRecords_)
            record_.push_back(b);
        else
            text.push_back(static_cast<char>(b));
        return;
    case Iac:
        state_ = Data;
        if (b == IAC) {
            record_.push_back(b);
        } else if (b == EOR) {
            records.push_back(record_);
            record_.clear();
        } else if (b == SB) {
            sub_.clear();
            state_ = Sub;
        } else if (b >= WILL && b <= DONT) {
            verb_ = b;
            state_ = Verb;
        }
        return;
    case Verb:
        options.emplace_back(verb_, b);
        state_ = Data;
        return;
    case Sub:
        if (b == IAC)
            state_ = SubIac;
        else
            sub_.push_back(b);
        return;
    case SubIac:
        state_ = Data;
        subnegotiations.push_back(sub_);
        return;
    }
}

bool Screen::Apply(const Bytes& r) {
    if (r.size() < 2) return false;
    const std::uint8_t command = r[0];
    if (command == 0xF5 || command == 0x7E) {
        std::fill(chars.begin(), chars.end(), 0);
        std::fill(attrs.begin(), attrs.end(), -1);
        cursor = 0;
    } else if (command != 0xF1) {
        return false;
    }
    wcc = r[1];
    if (wcc & 0x01)
        for (int& a : attrs)
            if (a >= 0) a &= ~0x01;
    // A plain Write goes on at the cursor, an erasing one starts at 0.
    int ba = command == 0xF1 ? cursor : 0;
    const int size = Size();
    // Writing over an attribute turns it back into a character position. The address wraps from
    // the last position to 0.
    auto put = [&](std::uint8_t c) {
        chars[ba] = c;
        attrs[ba] = -1;
        ba = (ba + 1) % size;
    };
    bool afterData = false;
    for (std::size_t i = 2; i < r.size(); ++i) {
        const std::uint8_t b = r[i];
        const bool data = !(b == 0x1D || b == 0x11 || b == 0x13 || b == 0x05 || b == 0x3C ||
                            b == 0x12 || b == 0x08);
        if (b == 0x1D && i + 1 < r.size()) { // SF
            attrs[ba] = r[++i] & 0x3F;
            chars[ba] = 0;
            ba = (ba + 1) % size;
        } else if (b == 0x11 && i + 2 < r.size()) { // SBA
            ba = DecodeAddress(r[i + 1], r[i + 2]) % size;
            i += 2;
        } else if (b == 0x13) { // IC
            cursor = ba;
        } else if (b == 0x05) { // PT
            // Right after data, PT first nulls the rest of the field up to the next attribute.
            if (afterData)
                for (int p = ba; p < size && attrs[p] < 0; ++p)
                    chars[p] = 0;
            int p = ba;
            while (p < size && !(attrs[p] >= 0 && !(attrs[p] & 0x20)))
                ++p;
            // Moves just behind the unprotected attribute found: one at 100 gives 101. With none
            // found, or one in the last position, the address becomes 0.
            ba = p + 1 < size ? p + 1 : 0;
            continue;                               // the flag stays as it was
        } else if (b == 0x3C && i + 3 < r.size()) { // RA
            const int stop = DecodeAddress(r[i + 1], r[i + 2]) % size;
            const std::uint8_t c = r[i + 3] == 0x08 && i + 4 < r.size() ? r[i + 4] : r[i + 3];
            i += r[i + 3] == 0x08 ? 4 : 3;
            // Runs at least once, so a stop address equal to the current one fills the whole
            // screen.
            do
                put(c);
            while (ba != stop);
        } else if (b == 0x12 && i + 2 < r.size()) { // EUA
            const int stop = DecodeAddress(r[i + 1], r[i + 2]) % size;
            i += 2;
            // The nearest attribute at or before ba, searched backwards with wrap, decides whether
            // the first positions may be erased. It stays -1 on a screen without attributes, where
            // all positions are erased.
            int governing = -1;
            for (int n = 0, p = ba; n < size; ++n, p = (p + size - 1) % size)
                if (attrs[p] >= 0) {
                    governing = attrs[p];
                    break;
                }
            do {
                // Attributes met on the way are kept and take over; only characters in unprotected
                // fields (0x20 clear) become null.
                if (attrs[ba] >= 0)
                    governing = attrs[ba];
                else if (governing < 0 || !(governing & 0x20))
                    chars[ba] = 0;
                ba = (ba + 1) % size;
            } while (ba != stop);
        } else if (b == 0x08 && i + 1 < r.size()) { // GE
            put(r[++i]);
        } else if (data) {
            put(b);
        }
        afterData = data;
    }
    return true;
}

std::string Screen::Row(int row) const {
    std::string line;
    for (int c = 0; c < 80; ++c) {
        const int p = row * 80 + c;
        line.push_back(attrs[p] >= 0 ? ' ' : Ascii(chars[p]));
    }
    return line;
}

std::string Screen::Text() const {
    std::string all;
    for (int r = 0; r < rows; ++r)
        all += Row(r) + "\n";
    return all;
}

// An attribute in the last position starts its field at 0: with 24 rows, (1919 + 1) % 1920.
std::vector<int> Screen::InputFields() const {
    std::vector<int> starts;
    for (int p = 0; p < Size(); ++p)
        if (attrs[p] >= 0 && !(attrs[p] & 0x20)) starts.push_back((p + 1) % Size());
    return starts;
}

std::string Screen::FieldText(int start) const {
    std::string text;
    // Ends at the next attribute or the end of the screen, without wrapping. Nulls are left out,
    // so unfilled positions add nothing to the text.
    for (int p = start; p < Size() && attrs[p] < 0; ++p)
        if (chars[p]) text.push_back(Ascii(chars[p]));
    return text;
}

// AID 0x7D, cursor 410 and the field {410, "A"} give 7D C6 5A 11 C6 5A C1, which SendRecord then
// frames.
Bytes AidRecord(std::uint8_t aid, int cursor,
                const std::vector<std::pair<int, std::string>>& fields) {
    Bytes r = {aid};
    const Bytes c = Address(cursor);
    r.insert(r.end(), c.begin(), c.end());
    for (const auto& [start, text] : fields) {
        r.push_back(0x11);
        const Bytes a = Address(start);
        r.insert(r.end(), a.begin(), a.end());
        const Bytes t = EbcdicText(text);
        r.insert(r.end(), t.begin(), t.end());
    }
    return r;
}

} // namespace hosttest
