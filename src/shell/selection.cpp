// The Edit menu's commands, Print Screen and Printer, by identifier.
#include "shell/selection.h"

#include "resources/command_ids.h"
#include "shell/printer_access.h"

namespace {

struct SelectionCommandEntry {
    int id;
    void (*run)();
};

// CopyAll and AppendAll only mark the whole screen and post IDM_COPY or IDM_APPEND, whose own
// entries build the text.
constexpr SelectionCommandEntry SelectionCommands[] = {
    {IDM_COPY, CopySelection},       {IDM_COPY_ALL, CopyAll},
    {IDM_APPEND, AppendSelection},   {IDM_APPEND_ALL, AppendAll},
    {IDM_CLEAR, ClearClipboard},     {IDM_PASTE, PasteClipboard},
    {IDM_PRINT, PrintClipboard},     {IDM_SAVE_AS, SaveClipboardAs},
    {IDM_PRINT_SCREEN, PrintScreen}, {IDM_PRINTER, PrinterSetupCommand},
};

} // namespace

// An identifier without an entry in the table is ignored.
void SelectionCommand(int commandId) {
    for (const SelectionCommandEntry& entry : SelectionCommands)
        if (entry.id == commandId) {
            entry.run();
            return;
        }
}

void ResetSelection() {
    ReleasePrinterSetup();
    // Goes back to idle and forgets the collection, but does not invert a highlight still on the
    // window.
    Selection = SelectionData{};
}
