// The status line that ends every answer: twelve fields separated by one
// blank.
//   keyboard   U unlocked, L locked (also without a session), E refused
//              key not yet reset
//   screen     F formatted, U unformatted
//   field      P the cursor's field is protected, U unprotected
//   connection C(host) or N
//   mode       I 3270, L line mode, N not connected
//   model      2 to 5, of the terminal type in use
//   rows, columns of the screen in use; cursor row and column from 0
//   window id  0x0 without a window
//   seconds    the command's time with three decimals, or - for a command
//              that waited for nothing
#pragma once

#include <string>

struct StatusInputs {
    bool operatorError = false;
    std::string host;            // the connected host's name
    unsigned long long windowId = 0;
    double seconds = -1;         // below 0: "-"
};

std::string ScriptStatusLine(const StatusInputs& inputs);
// 2 to 5: the model the terminal type names; for IBM-DYNAMIC the one of
// its alternate size.
int ModelNumber();
