// The real program in script mode as a child process, and a client of its
// script port: commands written as lines, answers read back whole.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ScriptReply {
    std::vector<std::string> data; // the text after "data: "
    std::string status;
    bool ok = false;
    bool complete = false; // ended by ok or error within the time
    // One of the status line's twelve fields, from 0.
    std::string Field(int index) const;
    // Every data line joined by line feeds.
    std::string Text() const;
};

// Lines from a descriptor, each read waiting at most a time limit.
class LineReader {
  public:
    explicit LineReader(int fd = -1) : fd_(fd) {}
    // False at the end or after timeoutMs without a whole line.
    bool ReadLine(std::string& line, int timeoutMs);
    ScriptReply ReadReply(int timeoutMs);

  private:
    int fd_;
    std::string buffer_;
};

class ScriptProgram {
  public:
    // mrx3270 with these arguments, its INI file (when 'ini' is not empty)
    // in a fresh directory named by MRX3270; no display unless 'display'.
    explicit ScriptProgram(const std::vector<std::string>& args, const std::string& ini = "",
                           bool display = false);
    ~ScriptProgram();
    ScriptProgram(const ScriptProgram&) = delete;
    ScriptProgram& operator=(const ScriptProgram&) = delete;

    ScriptReply Run(const std::string& command, int timeoutMs = 40000);
    // Sends a line without reading the answer.
    void Write(const std::string& text);
    LineReader& Output() { return output_; }
    // Closes standard input and waits for the end: the exit code, or -1
    // when the program did not end within the time.
    int CloseInputAndWait(int timeoutMs = 10000);
    int WaitForExit(int timeoutMs = 10000);
    std::string ErrorOutput();
    const std::string& Directory() const { return directory_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1, stdout_ = -1, stderr_ = -1;
    LineReader output_;
    std::string directory_;
    std::string errors_;
    int exitCode_ = -2;
};

class ScriptClient {
  public:
    explicit ScriptClient(int port);
    ~ScriptClient();
    ScriptClient(const ScriptClient&) = delete;
    ScriptClient& operator=(const ScriptClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    ScriptReply Run(const std::string& command, int timeoutMs = 40000);
    // Whether the program closed this connection within the time.
    bool ClosedByProgram(int timeoutMs);

  private:
    int fd_ = -1;
    LineReader reader_;
};

// "mrx3270 script listening on 127.0.0.1 port N": N, or 0.
int ScriptPortOf(const std::string& line);
