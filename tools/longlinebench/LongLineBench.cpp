// Times each step the store takes over a config.ini and a profile file that
// hold two huge lines, at growing line lengths, beside a plain read of the
// same bytes: a step whose time grows faster than the file shows in its row
// (the growth column: its time at the longest lines over its time at the
// shortest, for eight times the length). Each time is the median of a few
// runs. The last line is the ratio of a whole config.ini read (ReadConfigFile)
// to a plain read of its bytes, at the longest lines.
//
//   longlinebench.exe <scratch folder, ending in a backslash>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllOrNothingWrite.h"
#include "BenchClock.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "IniDocument.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "StoreXml.h"
#include "XmlDoc.h"

namespace {

const int kRuns = 5;

// Milliseconds of work, the median of a few runs.
double Timed(const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double start = Seconds();
        work();
        times.push_back((Seconds() - start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string Utf16Le(const std::wstring& text) {
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    bool failed = false;
    return WriteFileAllOrNothing(path, bytes, failed);
}

// config.ini as Linkward and the page leave it, with a huge line before
// [Setting] and another at the end.
std::wstring HugeConfig(size_t line) {
    std::wstring text = L"[Notes]\r\nFirst=" + std::wstring(line, L'a') + L"\r\n";
    text += L"[Setting]\r\nPlug=1\r\nProfile=1\r\nLanguage=101\r\nUI_Autorun=1\r\nFWVersion=15\r\n";
    text +=
        L"[TotalListNumber]\r\nMyXlistNumber=4\r\n[ProfileData]\r\nMode_1=0\r\nMode_2=1\r\nMode_3=2\r\nMode_4=3\r\n";
    for (int n = 0; n < 4; ++n)
        text += L"[MyXlistIconInfo" + std::to_wstring(n) + L"]\r\nProfileID=" + std::to_wstring(n) +
                L"\r\nProfileName=Profile " + std::to_wstring(n) + L"\r\nProfileIconName=\r\nProfileColor=0\r\n";
    text += L"[Other]\r\nLast=" + std::wstring(line, L'b') + L"\r\n";
    return text;
}

struct Step {
    const char* name;
    std::function<void()> work;
};

void PrintRow(const char* name, const std::vector<double>& times) {
    printf("%-44s", name);
    for (double t : times) printf(" %10.2f", t);
    printf("   x%.1f\n", times.back() / (times.front() > 0.001 ? times.front() : 0.001));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: longlinebench.exe <scratch folder\\>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    SetDataFolder(folder);
    CreateDirectoryW((folder + L"Profiles").c_str(), nullptr);
    const std::wstring config = ConfigFilePath(), profile = ProfileFilePath(L"Profile 1");
    const size_t lines[] = {256 * 1024, 512 * 1024, 1024 * 1024, 2048 * 1024};

    std::unique_ptr<tagPROFILE_DATA> defaults(new tagPROFILE_DATA());
    SetProfileDefaults(1, *defaults, TRUE);
    std::vector<std::vector<double>> times;
    std::vector<const char*> names;
    for (size_t line : lines) {
        // The profile with a user's element of one huge line, and one huge
        // comment; made anew, as a save keeps what the file holds besides
        // the record (the last length's lines).
        DeleteFileW(profile.c_str());
        WriteProfileFile(*defaults, L"Profile 1", nullptr);
        std::string profileBytes;
        ReadWholeFile(profile, profileBytes);
        std::wstring profileText(reinterpret_cast<const wchar_t*>(profileBytes.data() + 2),
                                 (profileBytes.size() - 2) / 2);
        const size_t root = profileText.find(L"<root>") + 6;
        profileText.insert(root, L"\r\n<Mine>" + std::wstring(line, L'c') + L"</Mine>\r\n<!-- " +
                                     std::wstring(line, L'd') + L" -->");
        const std::string configBytes = Utf16Le(HugeConfig(line)), hugeProfile = Utf16Le(profileText);
        std::string bytes;
        CIniDocument ini;
        std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
        std::unique_ptr<tagSETTING_INFO> settings(new tagSETTING_INFO());
        const Step steps[] = {
            {"config.ini: plain read of its bytes", [&] { ReadWholeFile(config, bytes); }},
            {"config.ini: CIniDocument::Load", [&] { ini.Load(bytes); }},
            {"config.ini: one GetInt", [&] { ini.GetInt(L"Setting", L"Profile", 0); }},
            {"config.ini: one SetInt", [&] { ini.SetInt(L"Setting", L"Profile", int(line % 4)); }},
            {"config.ini: CIniDocument::Save", [&] { bytes = ini.Save(); }},
            {"config.ini: all-or-nothing write", [&] { WriteBytes(config, bytes); }},
            {"config.ini: ReadConfigFile",
             [&] {
                 InitSettings(*settings);
                 ReadConfigFile(*settings);
             }},
            {"config.ini: WriteConfigProfile", [&] { WriteConfigProfile(int(line % 4)); }},
            {"profile: plain read of its bytes", [&] { ReadWholeFile(profile, bytes); }},
            {"profile: LoadTextFile",
             [&] { CXmlDoc::LoadTextFile(doc->Text(), profile.c_str(), &doc->ResultText(), &doc->Flags()); }},
            {"profile: Parse", [&] { doc->Parse(); }},
            {"profile: ReadProfileDocument", [&] { ReadProfileDocument(*doc, *data); }},
            {"profile: WriteProfileDocument (one change)",
             [&] {
                 std::unique_ptr<tagPROFILE_DATA> changed(new tagPROFILE_DATA(*data));
                 changed->Lighting.byLightEffect = BYTE(line % 7);
                 WriteProfileDocument(*doc, *changed, data.get());
             }},
            {"profile: SaveStoreDocument", [&] { SaveStoreDocument(*doc, profile); }},
            {"profile: ReadProfileFile", [&] { ReadProfileFile(L"Profile 1", nullptr, *data); }},
            {"profile: ChangeProfileFile (one change)",
             [&] {
                 ChangeProfileFile(L"Profile 1", 1, [&](tagPROFILE_DATA& d, StoreReadResult) {
                     d.Lighting.byLightBright = BYTE(line % 5);
                     return true;
                 });
             }},
        };
        WriteBytes(config, configBytes);
        WriteBytes(profile, hugeProfile);
        size_t row = 0;
        for (const Step& step : steps) {
            if (times.size() <= row) {
                times.emplace_back();
                names.push_back(step.name);
            }
            times[row++].push_back(Timed(step.work));
        }
    }
    printf("%-44s", "ms; each of two lines, K characters:");
    for (size_t line : lines) printf(" %10u", unsigned(line / 1024));
    printf("   growth\n");
    for (size_t row = 0; row < times.size(); ++row) PrintRow(names[row], times[row]);
    printf("ratio ReadConfigFile/plain read, lines of %u K characters: %.1f\n", unsigned(lines[3] / 1024),
           times[6].back() / times[0].back());
    return 0;
}
