// Save as writes the clipboard text to a file and then clears the clipboard.
//
// With FORCETOA on, files may go only to drive A:. This platform has no
// drives: the directory named by the key "A" of the section "drives" of the
// system profile stands for drive A:, and a file must lie inside it. Without
// that key no path is accepted.
#include "shell/selection.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "platform/save_dialog.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "shell/selection_internal.h"

#include <cstdio>
#include <string>

namespace {

constexpr int DirectoryLimit = 1024;

std::string DriveADirectory() {
    return plat::GetProfileString("drives", "A", "", DirectoryLimit);
}

std::string SaveFailureText(const std::string& path) {
    char text[1200];
    std::snprintf(text, sizeof text, SaveFailedText, path.substr(0, 1024).c_str());
    return text;
}

} // namespace

void SaveClipboardAs() {
    plat::SaveDialogRequest request;
    if (IniSwitchIsYes("FORCETOA")) request.initialDirectory = DriveADirectory();
    const auto path = plat::GetSaveFileName(MainWindow.window, request);
    if (!path) return;
    if (IniSwitchIsYes("FORCETOA") && !plat::PathIsInsideDirectory(*path, DriveADirectory())) {
        ShowSelectionMessage(LoadString(IDS_FORCE_TO_A));
        PostSelectionCommand(IDM_SAVE_AS);
        return;
    }
    std::string text;
    if (!ReadClipboardText(text)) return;
    // The clipboard keeps the text, saved or not.
    if (!plat::WriteWholeFile(*path, text)) ShowSelectionMessage(SaveFailureText(*path));
}
