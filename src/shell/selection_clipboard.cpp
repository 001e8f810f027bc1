// The clipboard is where text is collected: Copy starts a collection, Append
// and Append All add to what this program put there, Print and Save as use
// it and leave it, Clear empties it.
#include "shell/selection.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "shell/paste_fill.h"
#include "shell/selection_internal.h"
#include "tn3270/editing.h"

#include <string>

namespace {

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

bool ScreenOnView() {
    return MainWindow.ConnectionState == Mode3270 ||
           (MainWindow.ScreenKept != 0 && Screen.ScreenShown != 0);
}

void UpdateEditMenu() {
    const bool screen = ScreenOnView();
    const bool selected = Selection.SelectionState == SelectionSelected;
    const bool own = Selection.ClipboardHoldsCopy == 1;
    Enable(IDM_COPY, selected);
    Enable(IDM_COPY_ALL, screen);
    Enable(IDM_APPEND, selected && own);
    Enable(IDM_APPEND_ALL, screen && own);
    Enable(IDM_PRINT, own && !IniSwitchIsYes("DISABLEPRINT"));
    Enable(IDM_SAVE_AS, own);
    Enable(IDM_PASTE, MainWindow.ConnectionState == Mode3270);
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
    Selection.collection = text;
    Selection.ClipboardHoldsCopy = 1;
    UpdateEditMenu();
}

void CopyAll() {
    SelectWholeScreen();
    PostSelectionCommand(IDM_COPY);
}

// Adds to what this program last put on the clipboard, even when another
// program has put something else there since; without a collection of its
// own it starts one.
void AppendSelection() {
    const std::string text = SelectedText();
    if (!plat::OpenClipboard(MainWindow.window)) {
        ShowClipboardFailure();
        UpdateEditMenu();
        return;
    }
    const std::string collected = Selection.ClipboardHoldsCopy ? Selection.collection : "";
    if (collected.size() + text.size() > ClipboardCollectionLimit) {
        plat::CloseClipboard();
        ShowSelectionMessage(ClipboardFullText);
        UpdateEditMenu();
        return;
    }
    Selection.collection = collected + text;
    Selection.ClipboardHoldsCopy = 1;
    plat::EmptyClipboard();
    plat::SetClipboardText(Selection.collection);
    plat::CloseClipboard();
    UpdateEditMenu();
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
    Selection.collection.clear();
    UpdateEditMenu();
}

// Types the text into the form from the cursor.
void PasteClipboard() {
    if (MainWindow.ConnectionState != Mode3270 || Screen.KeyboardLocked) {
        PasteText("");
        return;
    }
    std::string text;
    if (!ReadClipboardText(text)) return;
    std::size_t cut = 0;
    if (text.size() > static_cast<std::size_t>(PasteLimit)) {
        cut = text.size() - PasteLimit;
        text.resize(PasteLimit);
    }
    PasteText(text, cut);
}
