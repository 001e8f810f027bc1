// Reading the screen: Ascii, ReadField, Query and PrintText.
#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/terminal_model.h"
#include "net/connection.h"
#include "net/secure_transport.h"
#include "script/screen_text.h"
#include "script/script_internal.h"
#include "script/status_line.h"
#include "telnet/tn3270e_session.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Rows and columns count from 0, so each upper bound is one less than the size: on a 24 by 80
// screen the last cell is 23 79. args[0] and args[1] are read without a size test, so the caller
// must have made sure of two arguments.
bool ParseRowColumn(const Arguments& args, int& row, int& column) {
    return ParseBoundedInt(args[0], 0, Screen.ScreenRows - 1, row) &&
           ParseBoundedInt(args[1], 0, Screen.ScreenColumns - 1, column);
}

std::string RangeText() {
    return "row 0 to " + std::to_string(Screen.ScreenRows - 1) + ", column 0 to " +
           std::to_string(Screen.ScreenColumns - 1);
}

} // namespace

// The number of arguments picks the form: none gives the whole screen, three a run of cells, four
// a rectangle. A refused form adds only its reason to the answer, since its numbers are checked
// before any text is added.
void RunAscii(const Arguments& args, ScriptAnswer& answer) {
    const std::vector<std::string> rows = ScreenTextRows();
    if (args.empty()) {
        for (const std::string& row : rows)
            answer.data.push_back(Utf8FromScreenText(row));
        return;
    }
    int row = 0, column = 0;
    // The size test stands first so that ParseRowColumn does not read a second argument that is
    // not there.
    if (args.size() == 1 || !ParseRowColumn(args, row, column))
        return Fail(answer, "Ascii: (), (row, column, length) or (row, column, rows, columns) "
                            "within " + RangeText());
    const int size = Screen.ScreenRows * Screen.ScreenColumns;
    // The cell's offset when the screen is read row after row: row 2, column 10 on 80 columns is
    // 170.
    const int start = row * Screen.ScreenColumns + column;
    if (args.size() == 3) {
        int length = 0;
        // The run may reach the screen's last cell and no further: from row 23, column 70 of a 24
        // by 80 screen, offset 1910, up to 10 cells. A length of 0 is accepted.
        if (!ParseBoundedInt(args[2], 0, size - start, length))
            return Fail(answer, "Ascii: the length is 0 to " + std::to_string(size - start) +
                                    " from there");
        // The rows are joined without a separator so that a run can cross row ends; the offset
        // fits only while every row string is one screen width long. The cut comes before the
        // conversion, because offsets count cells and a UTF-8 character may take several bytes.
        std::string all;
        for (const std::string& r : rows)
            all += r;
        answer.data.push_back(Utf8FromScreenText(all.substr(static_cast<std::size_t>(start),
                                                        static_cast<std::size_t>(length))));
        return;
    }
    int height = 0, width = 0;
    // Height and width are bounded by what is left below and to the right of the corner, so from
    // row 20 of 24 at most 4 rows. That keeps the row index and the cut in the loop below within
    // range.
    if (!ParseBoundedInt(args[2], 1, Screen.ScreenRows - row, height) ||
        !ParseBoundedInt(args[3], 1, Screen.ScreenColumns - column, width))
        return Fail(answer, "Ascii: the rectangle must lie within the screen (" + RangeText() +
                                ")");
    for (int r = row; r < row + height; ++r)
        answer.data.push_back(Utf8FromScreenText(rows[static_cast<std::size_t>(r)].substr(
            static_cast<std::size_t>(column), static_cast<std::size_t>(width))));
}

void RunReadField(const Arguments&, ScriptAnswer& answer) {
    if (MainWindow.ConnectionState != Mode3270)
        return Fail(answer, "ReadField works in 3270 mode only");
    answer.data.push_back(Utf8FromScreenText(FieldTextAtCursor()));
}

// The command table demands exactly one argument, so args[0] exists. Of the known queries only
// Host fails without a connection; Cursor and Model still answer from the screen and terminal in
// use.
void RunQuery(const Arguments& args, ScriptAnswer& answer) {
    const std::string& what = args[0];
    const bool connected = MainWindow.ConnectionState != NotConnected;
    if (SameName(what, "Cursor")) {
        // The cursor is kept as one offset: 170 on 80 columns gives "2 10".
        answer.data.push_back(std::to_string(Screen.CursorAddress / Screen.ScreenColumns) + " " +
                              std::to_string(Screen.CursorAddress % Screen.ScreenColumns));
    } else if (SameName(what, "Host")) {
        if (!connected) return Fail(answer, "Not connected");
        answer.data.push_back(Settings.hostName + " " + std::to_string(Settings.port));
    } else if (SameName(what, "Model")) {
        answer.data.push_back(Terminal.model.name + " " + std::to_string(ModelNumber()) + " " +
                              std::to_string(Screen.ScreenRows) + " " +
                              std::to_string(Screen.ScreenColumns));
    } else if (SameName(what, "Security")) {
        answer.data.push_back(connected && TransportSecure() ? "tls" : "none");
    } else if (SameName(what, "LU")) {
        // The LU the host assigned over TN3270E; without one no data line.
        if (connected && Tn3270e.active && !Tn3270e.negotiation.deviceName.empty())
            answer.data.push_back(Tn3270e.negotiation.deviceName);
    } else {
        Fail(answer, "Query: Cursor, Host, Model, Security or LU, not " + what);
    }
}

void RunPrintText(const Arguments& args, ScriptAnswer& answer) {
    const std::string& path = args[0];
    // Binary mode keeps each line feed as written on every platform, and an existing file is
    // replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        for (const std::string& row : ScreenTextRows())
            file << Utf8FromScreenText(row) << '\n';
        // Pushes the buffered text out before the test below; a write error that showed only when
        // the stream closes would go unreported.
        file.flush();
    }
    if (!file) Fail(answer, "PrintText: cannot write " + path + ": " + std::strerror(errno));
}
