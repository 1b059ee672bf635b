// The one formatting path of the project: printf-style with the Microsoft
// runtime's meaning of %s in a wide format (a wide string), as every format
// text of the system assumes. MinGW's own swprintf reads %s as a narrow string.
#pragma once
#include <cstdarg>
#include <string>

std::wstring FormatTextV(const wchar_t* format, va_list args);
std::wstring FormatText(const wchar_t* format, ...);
