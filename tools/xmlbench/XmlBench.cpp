// xmlbench [file] [-n runs] [-mb size] [-write file]
// Loads and parses a document N times each; prints the steps of a load, the
// load and parse speeds and, on its last line, both together (what a program
// meeting the file gets) in MB/s.
// Without a file it generates a UTF-8 document of the given size (default 20 MB).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "StringFormat.h"
#include "XmlDoc.h"
#include "XmlInternal.h"

namespace {

// Profile-like records: attributes, texts, references, comments, one in a hundred with CDATA.
std::wstring Generate(size_t targetChars) {
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n";
    text.reserve(targetChars + 256);
    for (unsigned n = 0; text.size() < targetChars; ++n) {
        std::wstring id = std::to_wstring(n);
        text += L"<key id=\"" + id + L"\"><f>" + std::to_wstring(n % 97) + L"</f><name>K&amp;" + id + L"</name>";
        if (n % 100 == 0) text += L"<!-- c --><d><![CDATA[<x>]]></d>";
        text += L"<e/></key>\r\n";
    }
    text += L"</root>\r\n";
    return text;
}

struct Timing {
    double best = 1e30, total = 0;
    void Add(double seconds) {
        total += seconds;
        if (seconds < best) best = seconds;
    }
};

// The steps of a load, each timed on its own: reading the bytes, and turning
// them into UTF-16 with the platform's conversion and with the document's.
void PrintLoadSteps(const std::wstring& file, int runs) {
    Timing read, zeros, detect, platform, own;
    std::vector<char> bytes;
    std::wstring wide;
    for (int run = 0; run < runs; ++run) {
        double start = Seconds();
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER size{};
        GetFileSizeEx(handle, &size);
        bytes.resize(size_t(size.QuadPart));
        DWORD done = 0;
        ReadFile(handle, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(handle);
        read.Add(Seconds() - start);

        start = Seconds();
        done = DWORD(xmlinternal::RemoveZeros(bytes.data(), done));
        zeros.Add(Seconds() - start);

        // The declaration search in the first 1024 bytes and the whole-file
        // UTF-8 test, both timed (the loader runs the test only for a file
        // that declares nothing; this one declares UTF-8).
        start = Seconds();
        std::wstring head(bytes.begin(), bytes.begin() + std::min<size_t>(done, 1024));
        volatile bool found = !CXmlDoc::FindDeclaredEncoding(head).empty() &&
                              CXmlDoc::IsUtf8(reinterpret_cast<const BYTE*>(bytes.data()), int(done));
        (void)found;
        detect.Add(Seconds() - start);

        start = Seconds();
        int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(done), nullptr, 0);
        wide.resize(size_t(units));
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(done), &wide[0], units);
        platform.Add(Seconds() - start);

        start = Seconds();
        wide.resize(done);
        wide.resize(xmlinternal::DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), done, &wide[0]));
        own.Add(Seconds() - start);
    }
    fputws(FormatText(L"load steps, best of %d: read %.1f ms, zero removal %.1f ms, detection %.1f ms, "
                      L"platform UTF-8 decode %.1f ms, own UTF-8 decode %.1f ms\n",
                      runs, read.best * 1e3, zeros.best * 1e3, detect.best * 1e3, platform.best * 1e3, own.best * 1e3)
               .c_str(),
           stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring file, writeTo;
    int runs = 10;
    double megabytes = 20;
    for (int k = 1; k < argc; ++k) {
        std::wstring arg = argv[k];
        if (arg == L"-n" && k + 1 < argc) runs = _wtoi(argv[++k]);
        else if (arg == L"-mb" && k + 1 < argc) megabytes = _wtof(argv[++k]);
        else if (arg == L"-write" && k + 1 < argc) writeTo = argv[++k];
        else file = arg;
    }
    if (runs < 1) runs = 1;

    CXmlDoc doc;
    if (file.empty()) {
        doc.Text() = Generate(size_t(megabytes * 1000000));
        file = writeTo.empty() ? L"xmlbench.xml" : writeTo;
        UINT flags = 0;
        if (!CXmlDoc::SaveTextFile(doc.Text(), file.c_str(), &doc.ResultText(), &flags)) {
            fputws(FormatText(L"cannot write %s: %s\n", file.c_str(), doc.ResultText().c_str()).c_str(), stderr);
            return 1;
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &info)) {
        fputws(FormatText(L"cannot open %s\n", file.c_str()).c_str(), stderr);
        return 1;
    }
    double fileMB = double((ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow) / 1e6;

    Timing load, parse;
    for (int run = 0; run < runs; ++run) {
        double start = Seconds();
        if (!CXmlDoc::LoadTextFile(doc.Text(), file.c_str(), &doc.ResultText(), &doc.Flags())) {
            fputws(FormatText(L"cannot read %s: %s\n", file.c_str(), doc.ResultText().c_str()).c_str(), stderr);
            return 1;
        }
        load.Add(Seconds() - start);
    }
    std::wstring loadResult = doc.ResultText();

    BOOL wellFormed = FALSE;
    for (int run = 0; run < runs; ++run) {
        doc.ResultText().clear();
        double start = Seconds();
        wellFormed = doc.Parse();
        parse.Add(Seconds() - start);
    }
    // The steps are those of an 8-bit file; a UTF-16 file is only read.
    if (!(doc.Flags() & (XMLFLAG_UTF16LE_BOM | XMLFLAG_UTF16BE_BOM))) PrintLoadSteps(file, runs);
    fputws(FormatText(L"file %s: %.1f MB, %s, %s\n", file.c_str(), fileMB,
                      wellFormed ? L"well-formed" : doc.ResultText().c_str(), loadResult.c_str())
               .c_str(),
           stdout);
    fputws(
        FormatText(L"load x%d: mean %.1f MB/s, best %.1f MB/s\n", runs, fileMB * runs / load.total, fileMB / load.best)
            .c_str(),
        stdout);
    fputws(FormatText(L"parse x%d: mean %.1f MB/s, best %.1f MB/s, %d elements\n", runs, fileMB * runs / parse.total,
                      fileMB / parse.best, doc.GetElementCount() - 1)
               .c_str(),
           stdout);
    fputws(FormatText(L"load+parse x%d: mean %.1f MB/s, best %.1f MB/s\n", runs,
                      fileMB * runs / (load.total + parse.total), fileMB / (load.best + parse.best))
               .c_str(),
           stdout);
    return 0;
}
