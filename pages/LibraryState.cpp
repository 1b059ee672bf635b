#include "LibraryState.h"

#include "BitmapBtn.h"
#include "KeyTextDocuments.h"
#include "LibraryFolder.h"
#include "Messages.h"

CXmlDoc g_docSkins;
CXmlDoc g_docStrings;
CXmlDoc g_docButtons;
CXmlDoc g_docTable;

CWnd g_wndFrame;
CPageInfoDlg* g_pPageInfoDlg = nullptr;
BOOL g_bSubDialogOpen = FALSE;

void EndSubDialog(HWND page) {
    g_bSubDialogOpen = FALSE;
    if (page) ::PostMessageW(page, WM_USER_ACTION_ENDED, 0, 0);
}

void RegisterLibraryDocuments() {
    // The full button; an empty language document is read from strings.xml of the library folder.
    SetSkinButtonHost({FALSE, &g_docStrings, g_szLibraryFolder, &g_docButtons, &g_docSkins});
    SetKeyTextDocuments({&g_docTable, &g_docStrings});
}
