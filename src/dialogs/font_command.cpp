// The Fonts command: a fixed-pitch screen font from the font chooser,
// written to the INI file and made the terminal font.
#include "dialogs/dialogs.h"

#include "core/session.h"
#include "core/settings.h"
#include "dialogs/font_data.h"
#include "dialogs/relayout.h"
#include "platform/choose_font.h"
#include "platform/drawing.h"
#include "platform/window.h"

int RunFontDialog() {
    plat::LogFont chosen = Settings.font;
    plat::ChooseFontRecord record;
    record.owner = MainWindow.window;
    record.logFont = &chosen;
    record.flags = plat::CF_SCREENFONTS | plat::CF_INITTOLOGFONTSTRUCT | plat::CF_FIXEDPITCHONLY;
    record.fontType = plat::SCREEN_FONTTYPE;
    if (plat::ChooseFont(record) != 1) return 0;
    Settings.font = chosen;
    WriteFontData(Settings.font).ReportFailure(MainWindow.window);
    const plat::FontHandle font = plat::CreateFontFromLogFont(Settings.font);
    if (font != plat::NoFont) {
        if (MainWindow.screenFont != plat::NoFont) plat::DeleteFontHandle(MainWindow.screenFont);
        MainWindow.screenFont = font;
    }
    // The chosen size is the window's again, unless it is maximised or full
    // screen, where the new face follows the window.
    plat::SetWindowSizedByUser(MainWindow.window, false);
    RelayoutMainWindow();
    return 1;
}
