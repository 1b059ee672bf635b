/*
 * Runs a program as its debugger and kills it just as it calls NtSetInformationFile for a rename
 * whose new name the caller's predicate accepts. When the loader's first breakpoint arrives, a
 * one-byte breakpoint is written over the first byte of NtSetInformationFile in the child. Each
 * hit reads the rename's target from the stopped thread's registers and stack. A rename that is
 * let through gets the original byte back for one single-stepped instruction, and the single-step
 * exception that follows writes the breakpoint again. The debug loop runs until the child exits or
 * the deadline passes.
 */
#include "KillAtRename.h"

namespace testsupport {

namespace {

// The one-byte x86 int3 instruction written over the call's first byte.
const BYTE kBreakpoint = 0xCC;
// The trap flag in EFlags: the thread stops with a single-step exception after one instruction.
const DWORD kTrapFlag = 0x100;
// NtSetInformationFile's information classes of a rename.
const DWORD kRenameClasses[] = {10, 65};  // FileRenameInformation, FileRenameInformationEx
// FILE_RENAME_INFORMATION on 64 bits: the name's length at 16, the name at 20.
const size_t kNameLengthAt = 16, kNameAt = 20;

// Writes one byte into the child's code and flushes it, so the child executes the new byte.
bool Patch(HANDLE process, void* address, BYTE value) {
    return WriteProcessMemory(process, address, &value, 1, nullptr) && FlushInstructionCache(process, address, 1);
}

template <class T>
bool ReadFrom(HANDLE process, DWORD64 address, T& value) {
    return ReadProcessMemory(process, reinterpret_cast<const void*>(address), &value, sizeof(value), nullptr) != FALSE;
}

// The new name of the rename a thread stopped at NtSetInformationFile asks for
// (64-bit calling convention: the fifth argument on the stack); empty for
// anything but a rename.
std::wstring RenamedTo(HANDLE process, const CONTEXT& context) {
    DWORD64 infoClass = 0;
    // Rsp+0x28 skips the return address and the four-register shadow space; only the low 32 bits
    // are compared below, because the class is a ULONG.
    if (!ReadFrom(process, context.Rsp + 0x28, infoClass)) return std::wstring();
    bool rename = false;
    for (DWORD c : kRenameClasses) rename = rename || DWORD(infoClass) == c;
    ULONG length = 0;
    // R8 holds the third argument, the pointer to the rename information; a length above 0x10000
    // bytes is refused, which bounds the read.
    if (!rename || !ReadFrom(process, context.R8 + kNameLengthAt, length) || length > 0x10000) return std::wstring();
    // The length counts bytes, not characters, and the name carries no terminator.
    std::wstring name(length / sizeof(wchar_t), L'\0');
    if (!name.empty() &&
        !ReadProcessMemory(process, reinterpret_cast<const void*>(context.R8 + kNameAt), &name[0], length, nullptr))
        return std::wstring();
    return name;
}

}  // namespace

bool RunAndKillAtRename(const std::wstring& exe, const std::wstring& arguments,
                        const std::function<bool(const std::wstring& newName)>& endHere, DWORD timeoutMs) {
    // The system's DLLs lie at the same place in every process of the session.
    void* const call = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile"));
    if (!call) return false;
    // Read from this process's own copy of ntdll; the child's byte is checked against it before
    // the patch is made.
    const BYTE original = *static_cast<const BYTE*>(call);
    std::wstring line = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // DEBUG_ONLY_THIS_PROCESS makes this thread the child's debugger, so this same thread must
    // wait for and continue every event.
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return false;
    // armed: the breakpoint is in place; rearm: a call that was let through is being
    // single-stepped, and the breakpoint must be written back at the next single-step.
    bool armed = false, rearm = false, killed = false, ended = false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!ended && GetTickCount64() < deadline) {
        DEBUG_EVENT event{};
        // The 100 ms wait lets the deadline be checked while the child is quiet.
        if (!WaitForDebugEvent(&event, 100)) continue;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger receives these file handles and must close them itself.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        // Also reached after TerminateProcess, and it ends the loop with killed already set.
        case EXIT_PROCESS_DEBUG_EVENT: ended = true; break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
            CONTEXT context{};
            context.ContextFlags = CONTEXT_FULL;
            if (!thread || !GetThreadContext(thread, &context)) {
                // Without the thread's registers nothing can be decided, so the exception is
                // passed back to the child.
                status = DBG_EXCEPTION_NOT_HANDLED;
            } else if (record.ExceptionCode == EXCEPTION_BREAKPOINT && record.ExceptionAddress == call) {
                const std::wstring newName = RenamedTo(process.hProcess, context);
                // An empty name, meaning not a rename or not readable, lets the call go on just
                // like a rename the predicate rejects.
                if (!newName.empty() && endHere(newName)) {
                    // The child is ended while it is still stopped in this debug event, so the
                    // rename never runs.
                    TerminateProcess(process.hProcess, 9);
                    killed = true;
                } else {
                    // The call goes on: the instruction back for one step, then the breakpoint again.
                    Patch(process.hProcess, call, original);
                    // Executing the breakpoint left Rip one byte past the call's start, so it is
                    // moved back to run the restored instruction.
                    context.Rip = DWORD64(call);
                    context.EFlags |= kTrapFlag;
                    SetThreadContext(thread, &context);
                    rearm = true;
                }
            } else if (record.ExceptionCode == EXCEPTION_BREAKPOINT && !armed) {
                // The loader's breakpoint: the program's DLLs are in place.
                BYTE there = 0;
                armed = ReadProcessMemory(process.hProcess, call, &there, 1, nullptr) && there == original &&
                        Patch(process.hProcess, call, kBreakpoint);
            } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && rearm) {
                Patch(process.hProcess, call, kBreakpoint);
                rearm = false;
            } else {
                // Any other exception belongs to the child and goes on to its own handlers.
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            if (thread) CloseHandle(thread);
            break;
        }
        default: break;
        }
        // Every event, the exit included, must be continued for the child to run on or finish.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    // On time-out the child is killed and the debugger detaches; the result is then false,
    // whatever happened before.
    if (!ended) {
        TerminateProcess(process.hProcess, 9);
        killed = false;
        DebugActiveProcessStop(process.dwProcessId);
    }
    // The child gets up to 5 seconds to go before its handles are closed.
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return killed;
}

}  // namespace testsupport
