// xmlbench [file] [-n runs] [-mb size] [-write file]
// Parses a document N times and prints MB/s and the element count on its last line.
// Without a file it generates a UTF-8 document of the given size (default 20 MB).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "StringFormat.h"
#include "XmlDoc.h"

namespace {

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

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

    double loadStart = Seconds();
    if (!CXmlDoc::LoadTextFile(doc.Text(), file.c_str(), &doc.ResultText(), &doc.Flags())) {
        fputws(FormatText(L"cannot read %s: %s\n", file.c_str(), doc.ResultText().c_str()).c_str(), stderr);
        return 1;
    }
    double loadTime = Seconds() - loadStart;

    double best = 1e30, total = 0;
    BOOL wellFormed = FALSE;
    for (int run = 0; run < runs; ++run) {
        doc.ResultText().clear();
        double start = Seconds();
        wellFormed = doc.Parse();
        double elapsed = Seconds() - start;
        total += elapsed;
        if (elapsed < best) best = elapsed;
    }
    fputws(FormatText(L"file %s: %.1f MB, %s, load %.1f MB/s\n", file.c_str(), fileMB,
                      wellFormed ? L"well-formed" : doc.ResultText().c_str(), fileMB / loadTime).c_str(), stdout);
    fputws(FormatText(L"parse x%d: mean %.1f MB/s, best %.1f MB/s, %d elements\n", runs, fileMB * runs / total,
                      fileMB / best, doc.GetElementCount() - 1).c_str(), stdout);
    return 0;
}
