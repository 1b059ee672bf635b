/*
 * Builds fixtures on disk for the dialog tests: XML documents wrapped in a root element, a scratch
 * library folder set as the global library path with a small key table, macro paths under the data
 * folder, and one profile file per slot.
 */
#include "PagesTestUtil.h"

#include <vector>

#include "DataFolder.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "ProfileFile.h"
#include "TestSupport.h"

namespace pagestest {

bool WriteXmlDocument(const std::wstring& path, const std::string& body) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>" + body + "</root>\r\n";
    return testsupport::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::wstring UseFixtureLibraryFolder() {
    std::wstring folder = testsupport::ScratchFolder(L"library");
    wcscpy_s(g_szLibraryFolder, folder.c_str());
    RegisterLibraryDocuments();
    WriteXmlDocument(folder + L"table.xml",
                     "<KEYTABLE><CODE_0d>Enter</CODE_0d><CODE_201>Left Button</CODE_201></KEYTABLE>");
    return folder;
}

std::wstring MacroPath(const std::wstring& name) { return testsupport::DataFolder() + L"Macros\\" + name + L".macro"; }

bool WriteProfileFiles(const tagSETTING_INFO& settings, const std::function<void(int slot, tagPROFILE_DATA&)>& edit) {
    EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Profiles\\");
    // One zeroed record is reused for every slot, and ResetProfileData rewrites it before edit.
    // The first file that fails to write ends the loop with false, and the earlier slots' files
    // stay written.
    auto data = Zeroed<tagPROFILE_DATA>();
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        ResetProfileData(slot, *data);
        edit(slot, *data);
        if (!WriteProfileFile(*data, settings.ProfileInfo[slot].ProfileName, nullptr)) return false;
    }
    return true;
}

}  // namespace pagestest
