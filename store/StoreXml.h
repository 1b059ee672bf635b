// Element helpers shared by the profile and macro files: each file operation
// walks a document of its own with these.
#pragma once
#include <string>

#include "FilePresence.h"
#include "StoreLock.h"
#include "XmlDoc.h"

// The lock of the current data folder, which every store save holds while it
// puts a file in place and every store read while it has the file open.
CStoreLock& DataFolderLock();

// What path names, for a caller that holds the data folder's lock. A save
// that a crash cut off between its two moves left no file under its name (or
// where a link of that name leads): in the store's own folders that save is
// finished first, and the file found.
FILE_PRESENCE LookForStoreFile(const std::wstring& path);
// True only when nothing has the name, asked as LookForStoreFile asks, under
// the data folder's lock; false when the lock could not be had.
bool IsStoreFileMissing(const std::wstring& path);

// As LoadXmlFile, holding the data folder's lock while the file is read and parsed.
// FALSE with the reason as the thread's last error: ERROR_TIMEOUT when the
// lock could not be had (a file that could not be read, not a missing one),
// ERROR_FILE_CORRUPT when the text does not parse, ERROR_CANT_RESOLVE_FILENAME
// for a symbolic link that leads nowhere. A file missing because a crash cut
// its save off is put back and read (LookForStoreFile).
BOOL LoadStoreDocument(CXmlDoc& doc, const std::wstring& path);
// Makes doc a new UTF-16LE document holding the declaration line and an
// empty "root".
void StartStoreDocument(CXmlDoc& doc);
// Loads the file, or when there is none or its text does not parse starts a
// new document (StartStoreDocument).
// FALSE, with the reason as the thread's last error, when the file is there
// but could not be read (or the lock could not be had): nothing may then be
// written over it.
BOOL LoadOrStartStoreDocument(CXmlDoc& doc, const std::wstring& path);
// Saves the document in its own encoding, or as UTF-16LE with its mark, the
// store's own encoding, when its own would not hold the text exactly; the
// declaration then names UTF-16. Holds the data folder's lock while the file
// is put in place.
BOOL SaveStoreDocument(CXmlDoc& doc, const std::wstring& path);

// Searches forward from the current element; adds the element there when missing.
BOOL FindOrAddElement(CXmlDoc& doc, const wchar_t* name);
// The same, setting the element's text (escaped by the document) in place of
// all it held, child elements included.
BOOL WriteXmlText(CXmlDoc& doc, const wchar_t* name, const wchar_t* text);

// Look the next child of that name up; a missing one leaves the value.
bool ReadChildInt(CXmlDoc& doc, const wchar_t* name, int& value);
bool ReadChildText(CXmlDoc& doc, const wchar_t* name, wchar_t* field, size_t capacity);
