// Resets every subsystem's program-wide state, as at the start of a run.
#pragma once

void ResetAllState();
