// Attention keys and the replies to the host's read commands.
#pragma once

#include <cstdint>

inline constexpr int EnterKey = 2013; // SendAid's key for Enter; F1..F24 are 0x70..0x87
enum ShortAid : int { ShortAidClear = 0, ShortAidPA1 = 1, ShortAidPA2 = 2, ShortAidPA3 = 3 };

void LockKeyboard();
// The Reset key: the keyboard unlocked by the user, then the keys typed
// ahead carried out. Nothing happens while it is not locked.
void UnlockKeyboard();
int SendAid(int socket, int key);
int SendShortAid(int socket, int which);
int SendSysReq(int socket);
int SendAttn(int socket);
void AppendModifiedFields();
// SBA, the address and the data of the one field whose attribute is at 'attribute'.
void AppendField(int attribute);
void AppendScreenText();
// The characters of the screen from 'from' on, nulls left out, up to the
// last that is neither a null nor a blank: the text typed on the system
// screen of an SSCP-LU session.
void AppendSystemScreenText(int from);
int ReadModifiedReply(int socket, std::uint8_t command);
int ReadBufferReply(int socket);
int TransparentAidReply(int socket);
