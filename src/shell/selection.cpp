// Placeholder until selection and the clipboard land.
#include "shell/selection.h"

void ClearSelection() {}
void SelectionMouse(unsigned, plat::WParam, plat::LParam) {}
void SelectionCommand(int) {}
void ReleasePrinterSetup() {}
void ResetSelection() {}
