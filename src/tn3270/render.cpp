// Placeholder until rendering lands.
#include "tn3270/render.h"

void PaintScreen(plat::WindowHandle) {}
void RepaintScreen() {}
void RepaintRange() {}
void PaintStatusLine() {}
