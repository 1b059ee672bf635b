// Shellward's process-wide values: the base folder its skins and language
// document are read from, and its three documents. UI thread only.
#pragma once
#include <string>

#include "XmlDoc.h"

// The frame's title; Linkward finds the frame, and the settings page inside it, by it.
extern const wchar_t* const FRAME_WINDOW_TITLE;  // "Orvek RT-P52 Keyboard"

// Ends with a backslash: Shellward's own folder at start-up, then the current
// device's Path folder. Setting it also points the skinned buttons at it.
const std::wstring& GetBaseFolder();
void SetBaseFolder(const std::wstring& folder);

// The drive and directory of Shellward's own file, with the trailing backslash.
std::wstring GetProgramFolder();

extern CXmlDoc g_docFrameSkins;    // FrameSkins.xml
extern CXmlDoc g_docFrameButtons;  // FrameButtons.xml
extern CXmlDoc g_docFrameStrings;  // strings.xml, loaded by the first skinned button
