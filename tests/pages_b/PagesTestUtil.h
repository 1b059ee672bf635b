// Helpers shared by the dialog tests: a scratch library folder holding small
// fixture documents, and records kept on the heap.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ProfileRecords.h"

namespace pagestest {

// A scratch folder that becomes g_szLibraryFolder, holding a key table that
// names Enter and the left button; the library's documents are registered as
// at start-up.
std::wstring UseFixtureLibraryFolder();

// Writes a UTF-8 XML document with the given body inside its root element.
bool WriteXmlDocument(const std::wstring& path, const std::string& body);

template <class T>
std::unique_ptr<T> Zeroed() {
    return std::unique_ptr<T>(new T());
}

std::wstring MacroPath(const std::wstring& name);

// Writes every slot's profile file under the name the settings give it: the
// slot's default record, changed by edit; false when one could not be written.
bool WriteProfileFiles(const tagSETTING_INFO& settings, const std::function<void(int slot, tagPROFILE_DATA&)>& edit);

}  // namespace pagestest
