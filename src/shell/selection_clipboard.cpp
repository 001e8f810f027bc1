// The clipboard is where text is collected: Copy starts a collection, Append
// and Append All add to it, Print and Save as consume it, Clear empties it.
#include "shell/selection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "shell/render.h"
#include "shell/selection_internal.h"
#include "tn3270/editing.h"

#include <string>

namespace {

constexpr char CR = 0x0D, LF = 0x0A;

std::string SelectedText() {
    const int length = BuildSelectionText();
    return std::string(reinterpret_cast<const char*>(Selection.text.data()),
                       static_cast<std::size_t>(length - 1));
}

void Enable(int commandId, bool enabled) {
    plat::EnableMenuCommand(MainWindow.window, commandId, enabled);
}

void SelectWholeScreen() {
    Selection.SelectionStart = 0;
    Selection.SelectionEnd = Screen.ScreenSize - 1;
}

} // namespace

void ShowSelectionMessage(const std::string& text) {
    plat::MessageBox(MainWindow.window, text, WindowCaption,
                     plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

void ShowClipboardFailure() {
    ShowSelectionMessage(LoadString(IDS_CLIPBOARD_FAILED));
}

void PostSelectionCommand(int commandId) {
    plat::PostMessage(MainWindow.window, plat::WM_COMMAND, static_cast<plat::WParam>(commandId), 0);
}

bool ReadClipboardText(std::string& text) {
    if (!plat::OpenClipboard(MainWindow.window)) {
        ShowClipboardFailure();
        return false;
    }
    // Text that another program replaced with something else reads as empty.
    plat::GetClipboardText(text);
    plat::CloseClipboard();
    return true;
}

void CopySelection() {
    const std::string text = SelectedText();
    if (plat::OpenClipboard(MainWindow.window)) {
        plat::EmptyClipboard();
        plat::SetClipboardText(text);
        plat::CloseClipboard();
    } else {
        ShowClipboardFailure();
    }
    Enable(IDM_COPY, false);
    Enable(IDM_COPY_ALL, false);
    Enable(IDM_APPEND_ALL, true);
    Enable(IDM_PRINT, !IniSwitchIsYes("DISABLEPRINT"));
    Enable(IDM_SAVE_AS, true);
    Selection.ClipboardHoldsCopy = 1;
}

void CopyAll() {
    SelectWholeScreen();
    PostSelectionCommand(IDM_COPY);
}

void AppendSelection() {
    const std::string text = SelectedText();
    if (!plat::OpenClipboard(MainWindow.window)) {
        ShowClipboardFailure();
        return;
    }
    std::string collected;
    plat::GetClipboardText(collected);
    if (collected.size() + text.size() > ClipboardCollectionLimit) {
        plat::CloseClipboard();
        ShowSelectionMessage(ClipboardFullText);
        return;
    }
    collected += text;
    plat::EmptyClipboard();
    plat::SetClipboardText(collected);
    plat::CloseClipboard();
}

void AppendAll() {
    Selection.AppendNewLine = 1;
    SelectWholeScreen();
    PostSelectionCommand(IDM_APPEND);
}

void ClearClipboard() {
    if (plat::OpenClipboard(MainWindow.window)) {
        plat::EmptyClipboard();
        plat::CloseClipboard();
    } else {
        ShowClipboardFailure();
    }
    Selection.ClipboardHoldsCopy = 0;
    Enable(IDM_COPY, Selection.SelectionState == SelectionSelected);
    Enable(IDM_COPY_ALL, true);
    Enable(IDM_APPEND, false);
    Enable(IDM_APPEND_ALL, false);
    Enable(IDM_PRINT, false);
    Enable(IDM_SAVE_AS, false);
}

// Types the text into the fields. A line end makes a new line only when the
// line's last character did not already take the cursor to another row.
void PasteClipboard() {
    // Text typed while the host owns the keyboard would be lost with the
    // host's next screen, or sent half-typed with the next attention.
    if (Screen.KeyboardLocked) {
        ErrorBeep();
        SetStatusText(50, "x SYS ");
        PaintStatusLine();
        return;
    }
    std::string text;
    if (!ReadClipboardText(text)) return;
    if (text.size() > static_cast<std::size_t>(PasteLimit)) text.resize(PasteLimit);
    int remembered = Screen.CaretY;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CR && i + 1 < text.size() && text[i + 1] == LF) {
            if (remembered == Screen.CaretY) NewLine();
            ++i;
            remembered = Screen.CaretY;
            continue;
        }
        remembered = Screen.CaretY;
        TypeChar(static_cast<unsigned char>(text[i]), Screen.InsertMode);
    }
}
