// The save-as dialog, and writing a whole text file.
#pragma once

#include "platform/win_types.h"

#include <functional>
#include <optional>
#include <string>

namespace plat {

struct SaveDialogRequest {
    std::string initialName = "*.txt"; // the file name field
    std::string filter = "*.txt";      // the file-type pattern
    std::string initialDirectory;      // empty: the current directory
};

// Shows the dialog, which asks before an existing file is overwritten;
// nothing when it is cancelled.
std::optional<std::string> GetSaveFileName(WindowHandle owner, const SaveDialogRequest& request);

// Creates or truncates the file and writes the bytes; false when that failed.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// True when the path names a file inside the directory (or below it), after
// "." and ".." and symbolic links of existing directories are resolved.
bool PathIsInsideDirectory(const std::string& path, const std::string& directory);

// Tests answer the dialog: the responder returns the chosen path or nothing
// for Cancel.
using SaveDialogResponder =
    std::function<std::optional<std::string>(const SaveDialogRequest& request)>;
void SetSaveDialogResponder(SaveDialogResponder responder); // empty: real dialog

} // namespace plat
