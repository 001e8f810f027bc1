// One client connection without its socket: bytes in, bytes out. It runs
// the Telnet negotiation of its service and then the 3270 session or the
// line-mode dialogue.
#pragma once

#include "session.h"
#include "telnet.h"
#include "tn3270e.h"

#include <string>

namespace demohost {

enum class Service { Tn3270, LineMode };

// Whether a terminal type takes the extended data stream and the choice of
// size, and its alternate size (a dynamic one comes from its Query Replies).
void DescribeModel(const std::string& type, Session& s);

// What the 3270 service offers beyond plain TN3270.
struct Offer {
    bool startTls = false; // offer Telnet START_TLS first
    bool tn3270e = true;
    tn3270e::Functions functions = tn3270e::kAllFunctions;
    // With BIND-IMAGE: start on the system screen, where LOGON binds the
    // application (else it is bound at once, as a default logon application).
    bool systemScreen = false;
};

// Longest inbound 3270 record kept (a Read Buffer of a 43-row screen needs
// about 7 KB); a longer one is dropped whole and reported.
constexpr std::size_t kMaxRecord = 16384;
// Longest line of the line-mode service.
constexpr std::size_t kMaxLine = 200;

class Connection : private telnet::Sink, private Host {
  public:
    Connection(int id, Service service, const Offer& offer = {});
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Greets the client: the first negotiation or the first prompt.
    void Start();
    // Returns the bytes used: fewer than length when TLS starts inside the
    // block (the rest is the client's first TLS record).
    std::size_t Receive(const std::uint8_t* data, std::size_t length);
    // Set when both sides have said START_TLS FOLLOWS: the owner sends what
    // is waiting in the clear, then runs TLS and calls Secured once it holds.
    bool TlsRequested() const { return tlsRequested_; }
    void Secured();

    // Bytes waiting to be sent; the owner removes what went out.
    std::string& Output() { return out_; }
    // True once the connection should close when its output has gone.
    bool Closing() const { return closing_; }
    int Id() const { return id_; }
    const Session& SessionState() const { return session_; }

    void LogLine(const std::string& line) const;

  private:
    enum class Phase {
        AskStartTls,   // DO START_TLS sent
        WaitFollows,   // our FOLLOWS sent
        Securing,      // TLS handshake under way
        AskTn3270e,    // DO TN3270E sent
        WaitDevice,    // SEND DEVICE-TYPE sent
        WaitFunctions, // DEVICE-TYPE IS sent
        AskType,
        WaitType,
        Negotiate,
        Ready,
        Refused
    };
    // Where a TN3270E session stands once negotiated: the system screen
    // (SSCP-LU), bound to the demo application, or suspended by SysReq.
    enum class Mode { Sscp, Bound, Suspended };

    // telnet::Sink
    void OnData(std::uint8_t byte) override;
    void OnOption(std::uint8_t verb, std::uint8_t option) override;
    void OnSubnegotiation(const Bytes& body) override;
    void OnCommand(std::uint8_t command) override;
    void OnProblem(const std::string& text) override;
    // Host
    void Send(const Bytes& record, const std::string& what) override;
    void Log(const std::string& line) override { LogLine(line); }
    void Close() override;

    void Progress();
    void StartPlain();
    void StartNegotiation();
    void Tn3270eMessage(const Bytes& body);
    void DeviceRequest(const Bytes& body);
    void FunctionsMessage(const Bytes& body);
    void BeginTn3270e();
    void Tn3270eRecord();
    void SendTyped(std::uint8_t type, const Bytes& data, std::uint8_t responseFlag = 0);
    void SystemScreen(const std::string& text);
    void SscpText(const std::string& text);
    void Bind();
    void Unbind();
    void SysReq();
    bool Has(std::uint8_t function) const { return (functions_ & tn3270e::Bit(function)) != 0; }
    void Refuse(const std::string& why);
    void TerminalType(const std::string& name);
    void LineByte(std::uint8_t byte);
    void EndLine();

    int id_;
    Service service_;
    Offer offer_;
    Phase phase_ = Phase::AskType;
    // TN3270E: the LU claimed, the functions agreed and the session's mode.
    bool tn3270e_ = false;
    std::string lu_;
    std::string deviceType_;
    tn3270e::Functions functions_ = 0;
    tn3270e::Functions counterOffer_ = 0;
    Mode mode_ = Mode::Bound;
    std::uint16_t sequence_ = 0;       // of the host's next 3270-DATA
    std::uint16_t clientSequence_ = 0; // expected of the client's next one
    telnet::Parser parser_;
    telnet::Options options_;
    Session session_;
    Bytes record_;
    bool recordOverflow_ = false;
    std::size_t strayBytes_ = 0; // data bytes before 3270 mode, reported per read
    std::string line_;
    bool lineOverflow_ = false;
    bool lastWasCr_ = false;
    std::string out_;
    bool closing_ = false;
    bool tlsRequested_ = false;
    bool secured_ = false;
};

} // namespace demohost
