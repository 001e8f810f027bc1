// A Telnet host for tests: a TCP server on 127.0.0.1 that accepts one
// connection and plays a script on a thread of its own, sending bytes and
// checking what the program sends back. The program under test connects to
// it through the real socket layer.
//
//   ScriptedHost host;                        // listening on a free port
//   host.Send({0xFF, 0xFD, 0x18})             // IAC DO TTYPE
//       .Expect({0xFF, 0xFB, 0x18})           // IAC WILL TTYPE
//       .Send("login: ")
//       .Expect("user\r\n")
//       .Close();
//   host.Start();
//   CurrentSocket = OpenConnection("127.0.0.1", host.Port());
//   ASSERT_TRUE(PumpMessagesUntil([&] { return host.Done(); }));
//   EXPECT_EQ(host.Failure(), "");
//
// Each step that waits (accepting, Expect, Receive, ExpectClose) gives up
// after the step time limit; the first failed step ends the script and is
// described by Failure(). Received() holds every byte read so far, also
// those of Receive and of a failed Expect. The connection stays open after
// the last step until Close, Reset or the host's destruction.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ScriptedHost {
  public:
    ScriptedHost();
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    std::uint16_t Port() const { return port_; }

    // Script steps, played in order after the connection is accepted.
    ScriptedHost& Send(std::string_view bytes);
    ScriptedHost& Send(std::initializer_list<int> bytes);
    // Reads exactly these bytes; anything else fails the script.
    ScriptedHost& Expect(std::string_view bytes);
    ScriptedHost& Expect(std::initializer_list<int> bytes);
    // Reads count bytes, whatever they are.
    ScriptedHost& Receive(int count);
    ScriptedHost& Pause(int milliseconds);
    // Waits until the program closes its end.
    ScriptedHost& ExpectClose();
    ScriptedHost& Close(); // orderly close (FIN)
    ScriptedHost& Reset(); // abortive close (RST)

    // Before Start: a small receive buffer, so that a sender soon blocks.
    void SmallReceiveBuffer();
    void SetStepTimeLimit(int milliseconds) { stepLimitMs_ = milliseconds; }
    void Start();

    bool Done() const { return done_; }
    std::string Failure() const;
    std::string Received() const;

    // Bytes as text for messages: printable characters, the rest as <xx>.
    static std::string Printable(std::string_view bytes);

  private:
    enum class Kind { Send, Expect, Receive, Pause, ExpectClose, Close, Reset };
    struct Step {
        Kind kind;
        std::string bytes;
        int count = 0;
    };

    void Run();
    bool Play(const Step& step);
    bool Accept();
    // Reads up to count bytes into Received(); false on timeout or close.
    bool ReadExactly(int count, std::string& got);
    void Fail(const std::string& text);
    static std::string FromInts(std::initializer_list<int> bytes);

    int listener_ = -1;
    int connection_ = -1;
    std::uint16_t port_ = 0;
    int stepLimitMs_ = 5000;
    std::vector<Step> script_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::string failure_;
    std::string received_;
};
