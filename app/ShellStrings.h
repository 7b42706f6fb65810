#pragma once
// The string-table entries of the application shell and its main frame: the program's title,
// the ribbon's tabs, groups and commands ("prompt\ncaption"), the looks, the open dialog's file
// types and the document strings.

// Registers them (once; later calls do nothing).
void RegisterShellStrings();

// String ids of the shell.
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_RIBBON_CAPTION = 169;
inline constexpr int IDS_OPCOES = 293;
inline constexpr int IDS_NOTICE = 285;
inline constexpr int IDR_MAINFRAME = 100;
inline constexpr int IDR_XLSTYPE = 6356;
inline constexpr int IDR_TERTYPE = 6071;
