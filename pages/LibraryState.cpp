#include "LibraryState.h"

CWnd g_wndFrame;
CPageInfoDlg* g_pPageInfoDlg = nullptr;
BOOL g_bSubDialogOpen = FALSE;
