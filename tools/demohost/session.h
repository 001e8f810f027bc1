// The applications a 3270 client reaches once negotiation is done: logon,
// main menu, data-entry form, browse, orders, print, text and graphics
// demos. A session only builds records and reads replies; its connection
// frames and sends them.
#pragma once

#include "datastream.h"

#include <string>
#include <vector>

namespace demohost {

// What a session asks of its connection.
class Host {
  public:
    virtual ~Host() = default;
    // One outbound record, with a short description for the log.
    virtual void Send(const Bytes& record, const std::string& what) = 0;
    virtual void Log(const std::string& line) = 0;
    // Ends the session once what was sent has gone out.
    virtual void Close() = 0;
};

enum class Screen {
    Logon,
    Menu,
    Form,
    Browse,
    Orders,
    Print,
    TextDisplay,
    Graphics,
    National,
    Capabilities,
    ColourPanel,
    WideBrowse,
    Ended
};

// What the next inbound record is expected to be.
enum class Awaiting { Key, ReadBuffer, ReadModified, PrintAck, GraphicsAck, TextReply, QueryReply };

// What the terminal reported in its Query Replies.
struct TerminalReport {
    bool received = false;
    std::vector<std::string> lines; // one per reply, for the log and the screen
    int usableColumns = 0, usableRows = 0;
    int alternateColumns = 0, alternateRows = 0;
};

// An input field of the screen on display.
struct FieldDef {
    std::string name;
    int start = 0; // first data position
    int length = 0;
    bool secret = false; // logged as its length only
};

// The host's copy of the form, kept across redraws and error answers.
struct FormData {
    std::string name, account, quantity, comment;
    int saved = 0;
};

struct Session {
    int rows = 24; // of the screens drawn at 80 columns
    std::string terminalType = "IBM-3278-2";
    // The alternate size of the model; a model 5 or a dynamic size wider
    // than 80 columns draws its menus at 24 x 80 and only its wide browse
    // at the alternate size.
    int alternateRows = 24, alternateColumns = 80;
    bool extended = false;   // "-E" or IBM-DYNAMIC: answers Read Partition Query
    bool sizeChoice = false; // Erase/Write and Erase/Write Alternate choose the size
    bool dynamic = false;
    TerminalReport report;
    int wideTop = 0;
    Screen screen = Screen::Logon;
    Awaiting awaiting = Awaiting::Key;
    std::vector<FieldDef> fields;
    std::string userId; // shown in titles; nothing the user types is kept beyond the session
    FormData form;
    int browseTop = 0;
    int printJobs = 0;
};

void StartSession(Session& s, Host& host);
void HandleRecord(Session& s, const Bytes& record, Host& host);
// The terminal's ATTN key (Telnet BREAK, or IP under TN3270E).
void HandleAttention(Session& s, Host& host);
// Sends the screen on display again, with a message.
void RedrawScreen(Session& s, Host& host, const std::string& message);

// Shared by the applications (screens.cpp).
int MessageAddress(const Session& s);
constexpr int kMessageLength = 78;
// An Erase/Write with the title row and the key row; fields reset.
RecordWriter BeginScreen(Session& s, Screen screen, const std::string& title,
                         const std::string& keys, const std::string& message = {});
int AddField(Session& s, RecordWriter& w, const std::string& name, int row, int col, int length,
             std::uint8_t attribute, const std::string& initial = {}, bool secret = false);
// A Write that puts a message into the message row, restores the keyboard
// and sets the cursor (-1: leave it).
void ShowMessage(Session& s, Host& host, const std::string& text, int cursor = -1,
                 bool alarm = false);
const FieldDef* FindField(const Session& s, int start);
const FieldDef* FindField(const Session& s, const std::string& name);
// A field's text from a reply: trailing blanks removed.
std::string FieldText(const ReplyField& f);
std::string Trim(const std::string& text);

// The applications.
void ShowLogon(Session& s, Host& host, const std::string& message = {});
void LogonKey(Session& s, const AidRecord& r, Host& host);
void ShowMenu(Session& s, Host& host, const std::string& message = {});
void MenuKey(Session& s, const AidRecord& r, Host& host);
void ShowForm(Session& s, Host& host, const std::string& message = {});
void FormKey(Session& s, const AidRecord& r, Host& host);
void FormReadModifiedReply(Session& s, const AidRecord& r, Host& host);
void ShowBrowse(Session& s, Host& host, const std::string& message = {});
void BrowseKey(Session& s, const AidRecord& r, Host& host);
void ShowOrders(Session& s, Host& host, const std::string& message = {});
void OrdersKey(Session& s, const AidRecord& r, Host& host);
void OrdersReadBufferReply(Session& s, const Bytes& record, Host& host);
void ShowPrint(Session& s, Host& host, const std::string& message = {});
void PrintKey(Session& s, const AidRecord& r, Host& host);
void StartTextDisplay(Session& s, Host& host);
void StartGraphics(Session& s, Host& host);
void ShowNational(Session& s, Host& host, const std::string& message = {});
void NationalKey(Session& s, const AidRecord& r, Host& host);
// Where the national screen puts its index-th byte: "HH c" from this column.
int NationalRow(int index);
int NationalColumn(int index);
void EndSession(Session& s, Host& host);
// The message for a key the screen does not use.
std::string KeyNotUsed(const AidRecord& r);
// Query Replies and the screen that shows them (query.cpp).
void SendQuery(Session& s, Host& host);
void QueryReplyReceived(Session& s, const Bytes& record, Host& host);
TerminalReport ParseQueryReplies(const Bytes& record);
void ShowCapabilities(Session& s, Host& host, const std::string& message = {});
void CapabilitiesKey(Session& s, const AidRecord& r, Host& host);
// The colour panel in the style of an editor screen (colour_panel.cpp).
void ShowColourPanel(Session& s, Host& host, const std::string& message = {});
void ColourPanelKey(Session& s, const AidRecord& r, Host& host);
// A browse at the alternate size of a wide screen (wide_browse.cpp).
bool HasWideScreen(const Session& s);
void ShowWideBrowse(Session& s, Host& host, const std::string& message = {});
void WideBrowseKey(Session& s, const AidRecord& r, Host& host);

// The demo data, exposed for the host's own checks.
const std::vector<std::string>& BrowseText();
std::string PrintReport(const Session& s);
std::string ChartStream();

} // namespace demohost
