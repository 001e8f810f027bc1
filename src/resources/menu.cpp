/*
 * Supplies the main menu as a nested constant tree, built on the first call and returned by
 * reference afterwards. Entries that act carry an IDM_ number from command_ids.h. The drop-downs
 * carry 0 and a list of entries, and are found by their place in the bar through MenuPosition.
 */
#include "resources/menu.h"

#include "resources/command_ids.h"

// The ampersand marks the access key and the text after a tab is the shortcut shown at the right,
// as usual in Windows menus. Such shortcut text is only a label: the key itself has to be handled
// elsewhere, so change both together.
const plat::MenuTemplate& MainMenuTemplate() {
    using plat::MenuItem;
    // The order of the top-level entries is fixed by MenuPosition. Their access keys C, L, O, X,
    // E, P, V, S and H are all different, and a new entry needs a free letter to stay that way.
    // Empty MenuItem{} entries take up a position too: in the Edit list, Clear is at 5, not 4.
    static const plat::MenuTemplate menu = {
        MenuItem{"&Connect  ", IDM_CONNECT},
        MenuItem{"C&lose  ", IDM_CLOSE, true},
        MenuItem{"Rec&onnect  ", IDM_RECONNECT, true},
        MenuItem{"E&xit  ", IDM_EXIT},
        MenuItem{"&Edit  ",
                 0,
                 true,
                 {
                     MenuItem{"&Copy  \tCtrl+Shift+C, Ctrl+Ins", IDM_COPY, true},
                     MenuItem{"Cop&y All  ", IDM_COPY_ALL},
                     MenuItem{"&Append  ", IDM_APPEND, true},
                     MenuItem{"Appen&d All  ", IDM_APPEND_ALL, true},
                     MenuItem{},
                     MenuItem{"C&lear  ", IDM_CLEAR},
                     MenuItem{},
                     MenuItem{"&Paste  \tCtrl+Shift+V, Shift+Ins", IDM_PASTE},
                     MenuItem{},
                     MenuItem{"P&rint  ", IDM_PRINT, true},
                     MenuItem{},
                     MenuItem{"&Save as", IDM_SAVE_AS, true},
                 }},
        MenuItem{"&Print Screen  ", IDM_PRINT_SCREEN, true},
        MenuItem{"&View  ",
                 0,
                 false,
                 {
                     MenuItem{"&Full Screen  \tCtrl+F11", IDM_FULL_SCREEN},
                     MenuItem{},
                     MenuItem{"Show &Log  ", IDM_SHOW_LOG},
                 }},
        MenuItem{"&Setup  ",
                 0,
                 false,
                 {
                     MenuItem{"&Colours  ", IDM_COLOURS},
                     MenuItem{},
                     MenuItem{"&Fonts  ", IDM_FONTS},
                     MenuItem{},
                     MenuItem{"&Options  ", IDM_OPTIONS},
                     MenuItem{},
                     MenuItem{"&Printer  ", IDM_PRINTER},
                 }},
        MenuItem{"&Help  ",
                 0,
                 false,
                 {
                     MenuItem{"&Help  ", IDM_HELP_INDEX},
                     MenuItem{},
                     MenuItem{"&Keyboard Mapping  ", IDM_KEYBOARD_MAPPING},
                     MenuItem{},
                     MenuItem{"&About  ", IDM_ABOUT},
                 }},
    };
    return menu;
}
