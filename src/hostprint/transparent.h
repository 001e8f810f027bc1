// Transparent data inside 3270 writes: text display, pass-through printing
// and the hand-over to the vector graphics decoder.
#pragma once

#include <cstddef>
#include <cstdint>

// The transparent bytes of one write are in Screen.SendBuffer, SendLength of them.
int ProcessTransparentData(int socket, int bufferAddress);
// The same for bytes held elsewhere (the record itself), of any length; the
// top bit of each byte is ignored. The acknowledgement is built in SendBuffer.
int ProcessTransparentData(int socket, int bufferAddress, const std::uint8_t* data,
                           std::size_t length);
void FinishPrintJob(); // on every print tick of the window
void ResetTransparent();

// An ordinary 3270 write ends the transparent session and the graphics; a
// print job that was running stops as with ESC [ 4 i, so that its file is
// still finished.
void EndTransparentSession();
// Closes and spools a pending print file at once, a running job included
// (when the connection closes and at program end). The hand-over to the
// print system goes on after the return.
void FinishPrintJobNow();

// One code character of an ESC [ sequence.
void PrinterControl(std::uint8_t code);
// Stores one display line (ScreenColumns characters) in CharBuffer; it is
// drawn before graphics are drawn and at the end of the write, when the
// rows of a screen that scrolled are also put back in order.
void ShowTransparentLine(const std::uint8_t* line);
