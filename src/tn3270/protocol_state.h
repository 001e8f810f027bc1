// Resets the program-wide state of the protocol floors (core, telnet,
// tn3270, hostprint), as at the start of a run, without any window.
#pragma once

void ResetProtocolState();
