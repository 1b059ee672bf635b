// Follows the control file: every complete line appended to it is carried
// out, then acknowledged in the log as "ACK <line number>".
#include "SimKeyboard.h"

#include <sstream>

namespace sim {
namespace {

const DWORD kPollMs = 5;

bool ParseHexBytes(const std::string& text, std::vector<BYTE>& bytes) {
    std::string digits;
    for (char c : text)
        if (!isspace((unsigned char)c)) digits += c;
    if (digits.size() % 2) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        std::string pair = digits.substr(i, 2);
        unsigned long value = strtoul(pair.c_str(), &end, 16);
        if (*end) return false;
        bytes.push_back((BYTE)value);
    }
    return true;
}

void Execute(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "attach" || command == "remove") {
        int usage;
        while (words >> usage) command == "attach" ? Attach(usage) : Remove(usage);
    } else if (command == "input") {
        int usage = 0;
        std::vector<BYTE> report;
        std::string rest;
        if (words >> usage) {
            std::getline(words, rest);
            if (ParseHexBytes(rest, report) && report.size() <= kMaxInput) Input(usage, report);
        }
    } else if (command == "fwreply") {
        std::string rest;
        std::getline(words, rest);
        std::vector<BYTE> reply;
        if (ParseHexBytes(rest, reply) && reply.size() == 8) SetFirmwareReply(reply.data());
    } else if (command == "fail") {
        std::string what, state;
        words >> what >> state;
        if (state == "on" || state == "off") {
            if (what == "write") SetFailWrite(state == "on");
            if (what == "open") SetFailOpen(state == "on");
        }
    }
}

DWORD WINAPI FollowControlFile(LPVOID parameter) {
    std::wstring path = *(std::wstring*)parameter;
    delete (std::wstring*)parameter;
    LONGLONG offset = 0;
    std::string pending;
    int lineNumber = 0;
    for (;;) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER at;
            at.QuadPart = offset;
            SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
            char chunk[4096];
            DWORD got = 0;
            while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got) {
                pending.append(chunk, got);
                offset += got;
            }
            CloseHandle(file);
        }
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++lineNumber;
            Execute(line);
            Log("ACK " + std::to_string(lineNumber));
        }
        Sleep(kPollMs);
    }
}

}  // namespace

void StartControlThread(const std::wstring& path) {
    HANDLE thread = CreateThread(nullptr, 0, FollowControlFile, new std::wstring(path), 0, nullptr);
    if (thread) CloseHandle(thread);
}

}  // namespace sim
