// The Colours command: five screen colours and the seven host colours picked from the colour
// chooser, with a painted sample, applied and written to the INI file on OK.
#include "dialogs/colours_dialog.h"

#include "core/screen_model.h"
#include "core/session.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialogs.h"
#include "dialogs/settings_writes.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"
#include "shell/layout.h"

#include <cstdio>

using namespace plat;

// The order carries meaning: painting takes entry 0 as the background, and the entries from
// FirstHostColourBox on pair with HostColourNames. The member pointers let one table serve
// painting, picking and writing, so a new colour needs its row here and, if it is a host colour,
// its name at the same place in that list.
const std::array<ColourBox, 12> ColourBoxes = {{
    {{20, 80, 80, 120}, &ColourSet::background, "BACKGROUND"},
    {{140, 80, 200, 120}, &ColourSet::unprotectedDim, "UNPROTDIM"},
    {{230, 80, 290, 120}, &ColourSet::unprotectedBright, "UNPROTBRT"},
    {{330, 80, 390, 120}, &ColourSet::protectedDim, "PROTDIM"},
    {{420, 80, 480, 120}, &ColourSet::protectedBright, "PROTBRT"},
    {{20, 292, 76, 322}, &ColourSet::blue, "BLUE"},
    {{86, 292, 142, 322}, &ColourSet::red, "RED"},
    {{152, 292, 208, 322}, &ColourSet::pink, "PINK"},
    {{218, 292, 274, 322}, &ColourSet::green, "GREEN"},
    {{284, 292, 340, 322}, &ColourSet::turquoise, "TURQUOISE"},
    {{350, 292, 406, 322}, &ColourSet::yellow, "YELLOW"},
    {{416, 292, 472, 322}, &ColourSet::white, "WHITE"},
}};

namespace {
// The host colours' names, painted above their boxes in their colour on the
// screen background, as a sample.
constexpr const char* HostColourNames[] = {"Blue", "Red",    "Pink", "Green",
                                           "Turq", "Yellow", "White"};
constexpr int HostColourLabelY = 274;
} // namespace

std::array<Colour, CustomColourCount> CustomColours{};

int ColourBoxAt(int x, int y) {
    for (std::size_t i = 0; i < ColourBoxes.size(); ++i) {
        const Rect& r = ColourBoxes[i].area;
        // Both bounds count: a click at (80, 120) still picks box 0, while (81, 120) lies in the
        // gap and gives -1. The boxes do not overlap, so the first match is the only one.
        if (y >= r.top && y <= r.bottom && x >= r.left && x <= r.right) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// The edited copy of the colours; Settings keeps the old ones until Ok, so Cancel has nothing to
// undo.
struct ColoursDialogState {
    ColourSet working;
    ChooseColourRecord chooser;
};
ColoursDialogState Dialog;

struct SampleLine {
    int stringId;
    Colour ColourSet::*colour;
};
constexpr SampleLine SampleLines[] = {
    {16, &ColourSet::unprotectedDim},
    {17, &ColourSet::unprotectedBright},
    {18, &ColourSet::protectedDim},
    {19, &ColourSet::protectedBright},
};
constexpr int SampleX = 30, SampleY = 200;

// Refills the shared state at each opening, which drops edits left by a cancelled run. The custom
// colours are only pointed to, so those mixed in the chooser outlast the dialog.
void InitColoursDialog(WindowHandle dialog) {
    Dialog.working = Settings.colours;
    Dialog.chooser = ChooseColourRecord{};
    Dialog.chooser.owner = dialog;
    Dialog.chooser.rgbResult = Dialog.working.background;
    Dialog.chooser.customColours = CustomColours.data();
    Dialog.chooser.flags = CC_RGBINIT | CC_FULLOPEN;
    CentreDialog(dialog, 0);
}

// Paints from the working copy, so a picked colour shows before Ok. The sample area has to be
// filled before its text is drawn, or the fill would cover the lines.
void PaintColoursDialog(WindowHandle dialog) {
    const ColourSet& c = Dialog.working;
    DialogRectangle(dialog, ColourBoxes[0].area, c.background);
    DialogRectangle(dialog, SampleArea, c.background);
    for (std::size_t i = 1; i < ColourBoxes.size(); ++i)
        DialogRectangle(dialog, ColourBoxes[i].area, c.*ColourBoxes[i].colour);
    // Box 5 takes name 0, "Blue", and box 11 takes name 6, "White".
    for (std::size_t i = FirstHostColourBox; i < ColourBoxes.size(); ++i)
        DialogTextOut(dialog, MainWindow.screenFont, ColourBoxes[i].area.left, HostColourLabelY,
                      HostColourNames[i - FirstHostColourBox], c.*ColourBoxes[i].colour,
                      c.background);
    int y = SampleY;
    for (const SampleLine& line : SampleLines) {
        DialogTextOut(dialog, MainWindow.screenFont, SampleX, y, LoadString(line.stringId),
                      c.*line.colour, c.background);
        // The lines are spaced by the screen font's cell height: with 16 pixels they start at 200,
        // 216, 232 and 248.
        y += Screen.CellHeight;
    }
}

void PickColour(WindowHandle dialog, LParam lParam) {
    // The click position is packed in lParam, x in the low word and y in the high word.
    const int box =
        ColourBoxAt(static_cast<int>(LowWord(lParam)), static_cast<int>(HighWord(lParam)));
    if (box < 0) return;
    // A reference into the working copy, so the assignment below changes the box's own colour.
    Colour& colour = Dialog.working.*ColourBoxes[static_cast<std::size_t>(box)].colour;
    // CC_RGBINIT makes the chooser open on this value, so it must be set to the clicked box's
    // colour before each call.
    Dialog.chooser.rgbResult = colour;
    if (ChooseColor(Dialog.chooser) != 1) return;
    colour = Dialog.chooser.rgbResult;
    // The whole dialog is painted again, because a new background also changes the sample and the
    // host colour labels.
    InvalidateDialog(dialog);
}

// Gives the colour as decimal red, green and blue, such as "255,128,0". The longest text,
// "255,255,255", takes 12 bytes with its NUL, so the buffer is large enough.
std::string ColourText(Colour c) {
    char text[16];
    std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(RedOf(c)),
                  static_cast<int>(GreenOf(c)), static_cast<int>(BlueOf(c)));
    return text;
}

// The colours are applied before they are written, so they hold for this run even when the INI
// file cannot be written. A failure is reported while the dialog still exists to own the message.
void ConfirmColoursDialog(WindowHandle dialog) {
    Settings.colours = Dialog.working;
    SettingsWrites writes;
    for (const ColourBox& box : ColourBoxes)
        writes.Program(box.key, ColourText(Settings.colours.*box.colour));
    writes.ReportFailure(dialog);
    EndDialog(dialog, 1);
}

} // namespace

int WS_COLOURSMSGPROC(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitColoursDialog(dialog);
        return 1;
    case WM_PAINT:
        PaintColoursDialog(dialog);
        return 1;
    case WM_LBUTTONDOWN:
        PickColour(dialog, lParam);
        return 1;
    case WM_CLOSE:
        PostDialogMessage(dialog, WM_COMMAND, MakeCommand(IDCANCEL));
        return 1;
    case WM_COMMAND:
        AnswerStandardButton(dialog, CommandId(wParam), ConfirmColoursDialog, HelpColoursDialog);
        return 1;
    default:
        return 0;
    }
}

int RunColoursDialog() {
    // Anything but 1, a cancel or a failed creation, leaves the main window as it is.
    if (DialogBox(DLG_COLOURS(), WS_COLOURSMSGPROC) != 1) return 0;
    if (MainWindow.window != NoWindow) {
        // The new background is set before the window is invalidated, so that the repaint already
        // uses it.
        SetWindowBackground(MainWindow.window, Settings.colours.background);
        InvalidateWindow(MainWindow.window, true);
    }
    return 1;
}
