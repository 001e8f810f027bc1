// Entering and leaving 3270 mode, decided after every option command.
#pragma once

void CheckModeSwitch();
