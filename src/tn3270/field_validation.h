// Field validation of the extended data stream: mandatory fill and
// mandatory entry fields hold back the attention keys that would send them
// incomplete; a trigger field is sent as soon as the cursor leaves it.
#pragma once

// True when every mandatory field is complete. Otherwise the cursor goes
// to the first incomplete one, the status row tells why, the beep sounds,
// and false is returned.
bool MandatoryFieldsComplete();

// After a key moved the cursor away from 'previousCursor': a modified
// trigger field that it left is sent with the trigger AID.
void SendTriggerIfLeft(int socket, int previousCursor);
