// Placeholder until the dialogs land.
#include "dialogs/dialogs.h"

int RunHostDialog() { return 0; }
int RunOptionsDialog() { return 0; }
int RunColoursDialog() { return 0; }
int RunFontDialog() { return 0; }
int RunAboutDialog() { return 0; }
