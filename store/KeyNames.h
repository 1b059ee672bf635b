// Display names of keys: from the key table "table.xml" beside the settings
// library for a fixed set of keys, from the keyboard layout for the rest.
#pragma once
#include <string>

// The name of a virtual key, or of a mouse-button message (0x201, 0x204,
// 0x207) that the hook library reports in place of one. Loads the key table
// of GetKeyTextDocuments from the library folder the first time it finds the file.
std::wstring GetKeyName(int virtualKey);

// The key table's name when it holds "VK:", else the character the layout of
// the foreground window's thread types for the key (Caps Lock on, so letters
// are upper case), else the table's name or the key in hexadecimal. Leaves
// no dead-key state behind.
std::wstring KeyNameFromLayout(int virtualKey);

// "LB", "RB" or "MB" for the mouse-button codes 0xF0 to 0xF2 (low 8 bits),
// empty otherwise.
std::wstring MatrixKeyName(int code);

// The text with every '&' doubled, so that a label shows it as typed.
std::wstring DoubleAmpersands(const std::wstring& text);
