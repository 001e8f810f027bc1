// Identifiers shared by the menu resource, the button bars and the code.
#pragma once

// Numbers that menu entries and button-bar buttons share with the code that acts on them. IDM_
// values lie between 1010 and 1092, and IDB_ values run without a gap from 1801. IDM_HELP_INDEX
// has the same value, 1090, as the dialogs' IDC_HELP, so change the two together.
enum CommandId : int {
    IDM_CONNECT = 1010,
    IDM_CLOSE = 1020,
    IDM_RECONNECT = 1021,
    IDM_COPY = 1030,
    IDM_COPY_ALL = 1031,
    IDM_APPEND = 1032,
    IDM_APPEND_ALL = 1033,
    IDM_CLEAR = 1034,
    IDM_PASTE = 1035,
    IDM_PRINT = 1036,
    IDM_SAVE_AS = 1037,
    IDM_EXIT = 1040,
    IDM_PRINT_SCREEN = 1050,
    IDM_FULL_SCREEN = 1060,
    IDM_SHOW_LOG = 1061,
    IDM_OPTIONS = 1080,
    IDM_FONTS = 1081,
    IDM_COLOURS = 1082,
    IDM_PRINTER = 1083,
    IDM_HELP_INDEX = 1090,
    IDM_KEYBOARD_MAPPING = 1091,
    IDM_ABOUT = 1092,

    IDB_CLEAR = 1801,
    IDB_PA1 = 1802,
    IDB_PA2 = 1803,
    IDB_PA3 = 1804,
    IDB_RESET = 1805,
    IDB_SYSREQ = 1806,
    IDB_ERASE_EOF = 1807,
    IDB_DUP = 1808,
    IDB_FIELD_MARK = 1809,
    IDB_ERASE_INPUT = 1810,
    IDB_ATTN = 1811,
    IDB_NEW_LINE = 1812,
    IDB_LAST = 1813,
};

// Positions of the drop-downs in the menu bar.
enum MenuPosition : int {
    // Counted from zero over the top-level entries of MainMenuTemplate, plain commands included:
    // Connect, Close, Reconnect and Exit take 0 to 3, Edit is 4, Print Screen is 5 and View is 6.
    // Adding or moving a top-level entry there shifts these values.
    EditMenuPosition = 4,
    ViewMenuPosition = 6,
    SetupMenuPosition = 7,
    HelpMenuPosition = 8
};

// Help contexts.
enum HelpContext : unsigned {
    HelpKeyboardMapping = 6,
    HelpHostDialog = 110,
    HelpOptionsDialog = 151,
    HelpColoursDialog = 152,
};
