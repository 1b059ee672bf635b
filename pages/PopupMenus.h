// The popup menus the dialogs open below a field: the macro menus and the
// media menu (left-aligned rows of 18 pixels), and their closing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CBtnMenu;
class CWnd;

struct tagMENU_ROW {
    std::wstring strText;
    int nCode;
};

// A menu owned by owner, opened directly below the anchor's client area and
// shown; its pictures are the library's Skins\ files named.
CBtnMenu* OpenFieldMenu(CWnd& owner, CWnd& anchor, const std::vector<tagMENU_ROW>& rows, const wchar_t* normalFile,
                        const wchar_t* overFile, int visibleRows, UINT notification);

// Destroys and deletes an open menu and clears the pointer; FALSE when none was open.
BOOL CloseMenu(CBtnMenu*& menu);
