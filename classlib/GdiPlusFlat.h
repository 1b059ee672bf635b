// The GDI+ flat API as MinGW-w64 ships it: include this instead of <gdiplus.h>.
// Functions are Gdip...(), status Ok; start with GdiplusStartup and stop with
// GdiplusShutdown (the program or library that uses it does both).
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
