/*
 * Builds a CBtnMenu under a field from its rows and two skin pictures, places and shows it, and
 * hands it to the caller, who closes it with CloseMenu: the window is destroyed before the object
 * is freed, and the caller's pointer is nulled.
 */
#include "PopupMenus.h"

#include "BtnMenu.h"
#include "LibraryFolder.h"

CBtnMenu* OpenFieldMenu(CWnd& owner, CWnd& anchor, const std::vector<tagMENU_ROW>& rows, const wchar_t* normalFile,
                        const wchar_t* overFile, int visibleRows, UINT notification) {
    RECT field{};
    anchor.GetClientRect(&field);
    // In screen coordinates, so the menu's top left corner lands on the anchor's bottom left
    // corner.
    anchor.ClientToScreen(&field);
    CBtnMenu* menu = new CBtnMenu(&owner);
    for (const tagMENU_ROW& row : rows) menu->AddItem(row.strText.c_str(), row.nCode, 0, TRUE);
    const std::wstring skins = std::wstring(g_szLibraryFolder) + L"Skins\\";
    const std::wstring normal = skins + normalFile, over = skins + overFile;
    menu->SetImages(normal.c_str(), over.c_str(), over.c_str(), normal.c_str(), L"", FALSE);
    menu->m_nX = field.left;
    menu->m_nY = field.bottom;
    menu->m_nVisibleRows = visibleRows;
    menu->m_nRowHeight = 18;
    menu->m_nAlign = 0;
    menu->m_nTextMargin = 5;
    menu->m_nNotifyMessage = notification;
    menu->Create(&owner);
    menu->ShowWindow(SW_SHOW);
    return menu;
}

BOOL CloseMenu(CBtnMenu*& menu) {
    if (!menu) return FALSE;
    menu->DestroyWindow();
    delete menu;
    menu = nullptr;
    return TRUE;
}
