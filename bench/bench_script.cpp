// Script round trips: the real mrx3270 --script process against a host on
// loopback. Each round trip is Enter(), answered by the host with a full
// 24 x 80 screen of 40 fields, then Ascii() of that screen; the script waits
// for each answer before the next command, as a test suite does. Prints the
// figures; exit code 0 when every round trip showed its own screen.
//
//   build/bench/bench_script [ROUND_TRIPS]      (10000)
#include "bench_support.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultRoundTrips = 10000;
// Limit for one wait in poll, not for a whole exchange: the count starts again whenever some bytes
// have arrived.
constexpr int TimeoutMs = 20000;

// send may take only part of the bytes, so the loop goes on from 'done'. MSG_NOSIGNAL turns a
// connection the program has closed into a false result; without it SIGPIPE would end the
// benchmark.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until 'in' holds IAC EOR (or, for the negotiation, the marker).
bool ReadUntil(int fd, std::vector<std::uint8_t>& in, const std::vector<std::uint8_t>& marker) {
    std::uint8_t block[8192];
    // The search covers everything collected so far, so a marker split between two reads is still
    // found. Bytes behind the marker stay in 'in', and clearing them is up to the caller.
    while (std::search(in.begin(), in.end(), marker.begin(), marker.end()) == in.end()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, TimeoutMs) <= 0) return false;
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0) return false;
        in.insert(in.end(), block, block + n);
    }
    return true;
}

// Padding to five digits keeps labels the same length up to round 99999, so that none is the
// beginning of another when main searches for it.
std::string Label(int round) {
    char text[32];
    std::snprintf(text, sizeof text, "ROUND %05d", round);
    return text;
}

// Negotiates TN3270, shows screen 0, then answers every record with the
// next screen until the program goes.
void RunHost(int listener) {
    // accept alone could block for good if the program never connects, and main would then hang in
    // join.
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, TimeoutMs) <= 0) return;
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::vector<std::uint8_t> negotiation{0xFF, 0xFD, 0x18, 0xFF, 0xFA, 0x18, 0x01,
                                                0xFF, 0xF0, 0xFF, 0xFD, 0x19, 0xFF, 0xFB,
                                                0x19, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00};
    std::vector<std::uint8_t> in;
    // The marker is IAC DO BINARY, the program's consent to the WILL BINARY that closes the
    // negotiation.
    if (!SendAll(fd, negotiation) || !ReadUntil(fd, in, {0xFF, 0xFD, 0x00})) {
        ::close(fd);
        return;
    }
    const std::vector<std::uint8_t> endOfRecord{0xFF, 0xEF};
    // Screen 0 goes out unasked and gives the script an input field to wait for. After that one
    // record received releases one screen, so the Enter() of round 7 is answered by "ROUND 00007".
    // The loop ends when the program closes the connection or stays silent for the time limit.
    for (int round = 0; SendAll(fd, Framed(FullScreenWrite(24, 40, Label(round)))); ++round) {
        in.clear();
        if (!ReadUntil(fd, in, endOfRecord)) break;
    }
    ::close(fd);
}

// The child process with a pipe to its standard input and one from its standard output. 'buffer'
// keeps output that was read but not yet handed out by Run.
struct Program {
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string buffer;

    bool Start(const std::string& directory) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        pid = ::fork();
        // The child closes all four pipe ends once 0 and 1 are copies. If it kept in[1], its own
        // input would never reach end of file when Stop closes the parent's end.
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            ::setenv("MRX3270", directory.c_str(), 1);
            ::execl(MRX_PROGRAM_PATH, MRX_PROGRAM_PATH, "--script", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        // False only for a failed fork. A failed execl ends the child with 127 and shows up later,
        // when Run reads end of file.
        return pid > 0;
    }

    // Sends one command and reads its answer up to ok or error.
    bool Run(const std::string& command, std::string& answer) {
        const std::string line = command + "\n";
        if (::write(input, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
        for (;;) {
            // The newline in front makes the status count only as a line of its own, so "ok"
            // within a line of screen text does not end the answer.
            const std::size_t ok = buffer.find("\nok\n"), error = buffer.find("\nerror\n");
            // npos is the largest value, so min picks the earlier status, or npos when neither has
            // arrived.
            const std::size_t end = std::min(ok, error);
            if (end != std::string::npos) {
                // 4 and 7 are the lengths of the two markers. With "data\nok\nmore", ok is found
                // at 4, the first 8 characters become the answer and "more" stays for the next
                // call.
                const std::size_t length = end + (end == ok ? 4 : 7);
                answer = buffer.substr(0, length);
                buffer.erase(0, length);
                return end == ok;
            }
            pollfd p{output, POLLIN, 0};
            if (::poll(&p, 1, TimeoutMs) <= 0) return false;
            char block[65536];
            const ssize_t n = ::read(output, block, sizeof block);
            if (n <= 0) return false;
            buffer.append(block, static_cast<std::size_t>(n));
        }
    }

    // The input is closed before the wait: a program still reading commands then sees end of file,
    // while waitpid itself has no time limit.
    void Stop() {
        if (input >= 0) ::close(input);
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        if (output >= 0) ::close(output);
    }
};

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which max raises to one round trip.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRoundTrips;
    std::uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0) {
        std::fprintf(stderr, "No loopback listener.\n");
        return 2;
    }
    // The socket is already listening here, so the program can connect even before the thread
    // reaches accept.
    std::thread host(RunHost, listener);

    char pattern[] = "/tmp/mrx-bench-script-XXXXXX";
    const char* directory = ::mkdtemp(pattern);
    Program program;
    if (!directory || !program.Start(directory)) {
        std::fprintf(stderr, "The program did not start.\n");
        return 2;
    }
    std::string answer;
    const std::string connect = "Connect(127.0.0.1:" + std::to_string(port) + ")";
    // Wait(InputField) keeps the clock from starting before screen 0 is there.
    if (!program.Run(connect, answer) || !program.Run("Wait(InputField)", answer)) {
        std::fprintf(stderr, "No session: %s\n", answer.c_str());
        return 2;
    }

    int shown = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 1; round <= rounds; ++round) {
        if (!program.Run("Enter()", answer) || !program.Run("Ascii()", answer)) {
            std::fprintf(stderr, "Round trip %d failed:\n%s", round, answer.c_str());
            break;
        }
        // A stale screen carries the label of an earlier round and is not counted, but the run
        // goes on; only a failed command stops it.
        if (answer.find(Label(round)) != std::string::npos) ++shown;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Quit() comes before the join because the end of the program closes the connection, which
    // releases the host thread from its read.
    program.Run("Quit()", answer);
    program.Stop();
    host.join();
    ::close(listener);
    ::rmdir(directory);

    std::printf("round trips: %d of Enter() and Ascii() of a 24 x 80 screen with 40 fields\n",
                rounds);
    // For example, 2 s for 10000 rounds print as 200.0 us per round trip and 5000 round trips per
    // second.
    std::printf("total %.3f s: %.1f us per round trip, %.0f round trips per second\n", seconds,
                seconds * 1e6 / rounds, rounds / seconds);
    std::printf("each Ascii() showed its own screen: %s (%d of %d)\n",
                shown == rounds ? "yes" : "no", shown, rounds);
    return shown == rounds ? 0 : 1;
}
