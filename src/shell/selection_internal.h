// What the selection commands share among themselves.
#pragma once

#include <cstddef>
#include <string>

// The most text the clipboard collection grows to by Append.
inline constexpr std::size_t ClipboardCollectionLimit = 1 << 20;
inline constexpr const char* ClipboardFullText =
    "The clipboard text is full: nothing was appended.";
inline constexpr const char* PrinterFailedText =
    "The printer could not be started: nothing was printed.";
inline constexpr const char* SaveFailedText = "The file %s could not be written.";

// A message box titled with the window caption.
void ShowSelectionMessage(const std::string& text);
void ShowClipboardFailure();
void PostSelectionCommand(int commandId);
// Opens the clipboard and takes its text (empty when it holds none); false,
// after the message, when it could not be opened.
bool ReadClipboardText(std::string& text);
