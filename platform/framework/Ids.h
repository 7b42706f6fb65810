/*
 * Gives names to the numbers by which dialogs, commands and prompts are identified. CommandId is a
 * plain int, so the compiler will not notice a dialog result or a string id passed as a command.
 * Commands are routed by number alone, as in MainFrame::OnCmdMsg, so two commands sharing a value
 * could not be told apart. Message-box flags are combined with | and taken apart again with the
 * masks.
 */
#pragma once
// Numeric ids shared by the whole program: dialog results, message-box flags and the
// standard command ids the menus, ribbon and accelerators use.

namespace fw {

using CommandId = int;

// Dialog and message-box results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
// Each result is nonzero, IDNO included, so an answer has to be compared with a name rather than
// tested as true or false.
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;

// Message-box buttons (low nibble), icons and default button.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
// The button sets are numbers, not separate bits: MB_OKCANCEL | MB_ABORTRETRYIGNORE gives 0x3,
// which is this set. Combine a single set with an icon and a default button.
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
// The masks split a combined value: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, from
// which MB_TYPEMASK takes 0x4, MB_ICONMASK 0x20 and MB_DEFMASK 0x100.
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
// Shares bits with MB_ICONHAND and MB_ICONQUESTION (0x10 | 0x20), so an icon must be compared
// after masking with MB_ICONMASK, not tested bit by bit.
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Zero, so leaving the default button out means the first one.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Standard commands.
inline constexpr CommandId ID_FILE_NEW = 57600;
inline constexpr CommandId ID_FILE_OPEN = 57601;
inline constexpr CommandId ID_FILE_CLOSE = 57602;
inline constexpr CommandId ID_FILE_SAVE = 57603;
inline constexpr CommandId ID_FILE_SAVE_AS = 57604;
inline constexpr CommandId ID_FILE_PAGE_SETUP = 57605;
inline constexpr CommandId ID_FILE_PRINT_SETUP = 57606;
inline constexpr CommandId ID_FILE_PRINT = 57607;
inline constexpr CommandId ID_FILE_PRINT_DIRECT = 57608;
inline constexpr CommandId ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr CommandId ID_FILE_SAVE_COPY_AS = 57610;
inline constexpr CommandId ID_FILE_SEND_MAIL = 57612;
inline constexpr CommandId ID_FILE_MRU_FILE1 = 57616;
// The range is inclusive and ends right before ID_EDIT_CLEAR, so it cannot grow without
// renumbering. An entry's position is its id minus ID_FILE_MRU_FILE1: 57618 is position 2, the
// third entry.
inline constexpr CommandId ID_FILE_MRU_LAST = 57631; // sixteen entries at most
inline constexpr CommandId ID_EDIT_CLEAR = 57632;
inline constexpr CommandId ID_EDIT_CLEAR_ALL = 57633;
inline constexpr CommandId ID_EDIT_COPY = 57634;
inline constexpr CommandId ID_EDIT_CUT = 57635;
inline constexpr CommandId ID_EDIT_FIND = 57636;
inline constexpr CommandId ID_EDIT_PASTE = 57637;
inline constexpr CommandId ID_EDIT_PASTE_LINK = 57638;
inline constexpr CommandId ID_EDIT_PASTE_SPECIAL = 57639;
inline constexpr CommandId ID_EDIT_REPEAT = 57640;
inline constexpr CommandId ID_EDIT_REPLACE = 57641;
inline constexpr CommandId ID_EDIT_SELECT_ALL = 57642;
inline constexpr CommandId ID_EDIT_UNDO = 57643;
inline constexpr CommandId ID_EDIT_REDO = 57644;
// MainFrame enables this only while the active child's document has a template, which it needs to
// create the new frame.
inline constexpr CommandId ID_WINDOW_NEW = 57648;
inline constexpr CommandId ID_WINDOW_ARRANGE = 57649;
inline constexpr CommandId ID_WINDOW_CASCADE = 57650;
inline constexpr CommandId ID_WINDOW_TILE_HORZ = 57651;
inline constexpr CommandId ID_WINDOW_TILE_VERT = 57652;
inline constexpr CommandId ID_WINDOW_SPLIT = 57653;
inline constexpr CommandId ID_APP_ABOUT = 57664;
inline constexpr CommandId ID_APP_EXIT = 57665;
inline constexpr CommandId ID_HELP_INDEX = 57666;
inline constexpr CommandId ID_HELP_FINDER = 57667;
inline constexpr CommandId ID_HELP_USING = 57668;
inline constexpr CommandId ID_CONTEXT_HELP = 57669;
// MainFrame gives this, ID_HELP_FINDER and ID_DEFAULT_HELP the same handler, which opens the index
// page.
inline constexpr CommandId ID_HELP = 57670;
inline constexpr CommandId ID_DEFAULT_HELP = 57671;
inline constexpr CommandId ID_NEXT_PANE = 57680;
inline constexpr CommandId ID_PREV_PANE = 57681;
inline constexpr CommandId ID_FORMAT_FONT = 57696;
// Child windows of the MDI window list: the first of nine (and "more windows").
inline constexpr CommandId AFX_IDM_FIRST_MDICHILD = 0xFF00;

// Status bar and its indicators; the tool bar shown or hidden.
inline constexpr CommandId ID_SEPARATOR = 0;
inline constexpr CommandId ID_INDICATOR_EXT = 59136;
inline constexpr CommandId ID_INDICATOR_CAPS = 59137;
inline constexpr CommandId ID_INDICATOR_NUM = 59138;
inline constexpr CommandId ID_INDICATOR_SCRL = 59139;
inline constexpr CommandId ID_INDICATOR_OVR = 59140;
inline constexpr CommandId ID_INDICATOR_REC = 59141;
inline constexpr CommandId ID_VIEW_TOOLBAR = 59392;
// The main frame's handler toggles the bar, and its check mark follows whether the bar is hidden.
inline constexpr CommandId ID_VIEW_STATUS_BAR = 59393;

// Framework prompts kept in the string table.
inline constexpr int AFX_IDP_FAILED_TO_OPEN_DOC = 0xF101;
inline constexpr int AFX_IDP_FAILED_TO_SAVE_DOC = 0xF102;
inline constexpr int AFX_IDP_ASK_TO_SAVE = 0xF103;
inline constexpr int AFX_IDP_PARSE_INT = 0xF110;
inline constexpr int AFX_IDP_PARSE_REAL = 0xF111;
inline constexpr int AFX_IDP_PARSE_INT_RANGE = 0xF112;
inline constexpr int AFX_IDP_PARSE_REAL_RANGE = 0xF113;
inline constexpr int AFX_IDP_PARSE_STRING_SIZE = 0xF114;
inline constexpr int AFX_IDP_PARSE_DATETIME = 0xF11A;
// ShowHelp fills this text with one argument, the missing page's path or the help folder.
inline constexpr int IDP_HELP_MISSING = 0xF180;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345; // the status bar's idle prompt
inline constexpr int AFX_IDS_OPENFILE = 61440;
inline constexpr int AFX_IDS_SAVEFILE = 61441;
inline constexpr int AFX_IDS_UNTITLED = 61443;

} // namespace fw
