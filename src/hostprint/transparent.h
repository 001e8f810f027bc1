// Transparent data inside 3270 writes: text display, pass-through printing
// and the hand-over to the vector graphics decoder.
#pragma once

int ProcessTransparentData(int socket, int bufferAddress);
void FinishPrintJob(); // on every status tick
void ResetTransparent();
