// The transparent text view: shown lines are drawn once they are about to
// be seen (before graphics, and at the end of a write).
#pragma once

void DrawTransparentText();
