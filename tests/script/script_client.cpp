/*
 * Runs the program as a child process with piped standard streams, or connects to its script port
 * on loopback, and turns command lines into parsed answers. Both ways meet in the middle:
 * WriteAllTo sends the line, and a LineReader collects bytes until a line of ok or error closes
 * the answer. Answers carry no number that ties them to a command, so each one must be read before
 * the next command's answer can be trusted to be its own. Waits count down to a deadline fixed at
 * the start, however many reads they take.
 */
#include "script_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative: poll takes a negative time as waiting without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// send with MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE. It fails with ENOTSOCK on a
// pipe, and the same bytes then go through write.
void WriteAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        const ssize_t m = n < 0 && errno == ENOTSOCK
                              ? ::write(fd, text.data() + done, text.size() - done)
                              : n;
        if (m < 0 && errno == EINTR) continue;
        // Gives up without a word; the caller learns of it from the answer that does not come.
        if (m <= 0) return;
        done += static_cast<std::size_t>(m);
    }
}

} // namespace

std::string ScriptReply::Field(int index) const {
    std::istringstream in(status);
    std::string field;
    for (int i = 0; i <= index; ++i)
        if (!(in >> field)) return "";
    return field;
}

std::string ScriptReply::Text() const {
    std::string text;
    for (const std::string& line : data)
        text += line + "\n";
    return text;
}

// A line already in buffer_ is returned even when the time is up. Bytes behind its line feed stay
// for the next call, and a last line without a line feed is not delivered.
bool LineReader::ReadLine(std::string& line, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) return false;
        char block[4096];
        const ssize_t n = ::read(fd_, block, sizeof block);
        if (n <= 0) return false;
        buffer_.append(block, static_cast<std::size_t>(n));
    }
}

// The status line is known only by the ok or error behind it, so each line is held back until the
// next one arrives. "data: 4 24", "U F ...", "ok" give one data line "4 24" and the status "U F
// ...". When time runs out, the line held back is in neither data nor status.
ScriptReply LineReader::ReadReply(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ScriptReply reply;
    std::string line, previous;
    bool havePrevious = false;
    while (ReadLine(line, MillisecondsLeft(deadline))) {
        if (line == "ok" || line == "error") {
            reply.ok = line == "ok";
            // An ok with no line before it lacks its status line and does not count as a whole
            // answer.
            reply.complete = havePrevious;
            reply.status = previous;
            return reply;
        }
        if (havePrevious) {
            // Only the line before ok or error is the status line.
            if (previous.rfind("data: ", 0) == 0) reply.data.push_back(previous.substr(6));
            else reply.data.push_back("<not a data line> " + previous);
        }
        previous = line;
        havePrevious = true;
    }
    return reply;
}

// The INI file must be written before the fork, so that the child finds it when it starts.
ScriptProgram::ScriptProgram(const std::vector<std::string>& args, const std::string& ini,
                             bool display) {
    char pattern[] = "/tmp/mrx-script-XXXXXX";
    directory_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    if (!ini.empty()) {
        const std::string path = directory_ + "/MRX3270.ini";
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(ini.c_str(), f);
            std::fclose(f);
        }
    }
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The copies on 0, 1 and 2 remain. A child that kept in[1] would hold its own input open
        // and never see the end of it.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        ::setenv("MRX3270", directory_.c_str(), 1);
        if (display) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            // Proof that the script mode needs no display at all.
            ::unsetenv("QT_QPA_PLATFORM");
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(MRX_PROGRAM_PATH));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MRX_PROGRAM_PATH, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    ::fcntl(stderr_, F_SETFL, O_NONBLOCK);
    output_ = LineReader(stdout_);
}

ScriptProgram::~ScriptProgram() {
    // The end of input ends the program; one that does not end is killed.
    CloseInputAndWait(5000);
    // exitCode_ is -2 until the child has been reaped; after that its pid may belong to another
    // process. A pid_ of -1 from a failed fork must not reach kill, where it means every process.
    if (pid_ > 0 && exitCode_ == -2) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, stdout_, stderr_})
        if (fd >= 0) ::close(fd);
    // The fallback directory /tmp does not match this prefix, so it is not deleted.
    if (directory_.rfind("/tmp/mrx-script-", 0) == 0)
        std::system(("rm -rf '" + directory_ + "'").c_str());
}

void ScriptProgram::Write(const std::string& text) {
    if (input_ >= 0) WriteAllTo(input_, text);
}

ScriptReply ScriptProgram::Run(const std::string& command, int timeoutMs) {
    Write(command + "\n");
    return output_.ReadReply(timeoutMs);
}

int ScriptProgram::CloseInputAndWait(int timeoutMs) {
    if (input_ >= 0) ::close(input_);
    // Keeps the destructor, which calls this again, from closing a descriptor number that may be
    // in use anew.
    input_ = -1;
    return WaitForExit(timeoutMs);
}

// A child can be reaped once only, so its code is kept for later calls. Death by signal gives 128
// plus its number: 137 for SIGKILL.
int ScriptProgram::WaitForExit(int timeoutMs) {
    if (exitCode_ != -2) return exitCode_;
    if (pid_ <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        if (MillisecondsLeft(deadline) == 0) return -1;
        ::usleep(10000);
    }
}

// stderr_ does not block, so the read ends when nothing more is there. Each call returns all the
// text since the start.
std::string ScriptProgram::ErrorOutput() {
    char block[4096];
    ssize_t n;
    while (stderr_ >= 0 && (n = ::read(stderr_, block, sizeof block)) > 0)
        errors_.append(block, static_cast<std::size_t>(n));
    return errors_;
}

ScriptClient::ScriptClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    reader_ = LineReader(fd_);
}

ScriptClient::~ScriptClient() {
    if (fd_ >= 0) ::close(fd_);
}

ScriptReply ScriptClient::Run(const std::string& command, int timeoutMs) {
    if (fd_ >= 0) WriteAllTo(fd_, command + "\n");
    return reader_.ReadReply(timeoutMs);
}

// MSG_PEEK leaves a waiting byte for reader_. Zero bytes means the other side closed; unread data
// means false.
bool ScriptClient::ClosedByProgram(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, timeoutMs) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_PEEK) == 0;
}

int ScriptPortOf(const std::string& line) {
    const std::string prefix = "mrx3270 script listening on 127.0.0.1 port ";
    return line.rfind(prefix, 0) == 0 ? std::atoi(line.c_str() + prefix.size()) : 0;
}
