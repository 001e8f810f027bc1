// Placeholder until the attention keys land.
#include "tn3270/aid.h"

void LockKeyboard() {}
int SendAid(int, int) { return -1; }
int SendShortAid(int, int) { return -1; }
int SendSysReq(int) { return -1; }
int SendAttn(int) { return -1; }
void AppendModifiedFields() {}
void AppendScreenText() {}
int ReadModifiedReply(int, std::uint8_t) { return -1; }
int ReadBufferReply(int) { return -1; }
int TransparentAidReply(int) { return -1; }
