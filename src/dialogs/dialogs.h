// The program's dialogs; each returns nonzero when confirmed.
#pragma once

int RunHostDialog();
int RunOptionsDialog();
int RunColoursDialog();
int RunFontDialog();
int RunAboutDialog();
