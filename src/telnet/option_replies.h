// Answers to the host's option requests, and the three-byte commands.
#pragma once

#include <cstdint>

void SendTelnetCommand(int socket, std::uint8_t command, std::uint8_t option);
void AnswerDo(int socket, std::uint8_t option);
void AnswerDont(int socket, std::uint8_t option);
void AnswerWill(int socket, std::uint8_t option);
void AnswerWont(int socket, std::uint8_t option);
