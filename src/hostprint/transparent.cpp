// Placeholder until host printing lands.
#include "hostprint/transparent.h"

int ProcessTransparentData(int, int) { return 0; }
void FinishPrintJob() {}
void ResetTransparent() {}
