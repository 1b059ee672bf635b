#include "LibraryState.h"

wchar_t g_szDataFolder[MAX_PATH] = L"";
CWnd g_wndFrame;
CPageInfoDlg* g_pPageInfoDlg = nullptr;
BOOL g_bSubDialogOpen = FALSE;
