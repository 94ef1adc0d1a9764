// SPDX-License-Identifier: MIT
// exitcode.exe RESULT PROGRAM [ARGUMENTS...]: runs PROGRAM with ARGUMENTS on
// our standard streams, waits for its end and writes its exit code to the
// file RESULT; when PROGRAM cannot be started, "not started" and the error. Under Wine the Linux
// side sees a Windows program's status as its exit code, unless the wineserver kills the program's
// Linux process because it had not gone a second after the program ended, as happens on a loaded
// machine (status 137); a Windows process reads the code from the wineserver, whatever the Linux
// process went through. A plain program, no Qt, linked statically.

#include <windows.h>

#include <cstdio>
#include <string>

// `argument` quoted for the command line as the C runtime splits it.
static std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring result = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    return result + L'"';
}

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fputs("usage: exitcode RESULT PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::wstring line;
    for (int i = 2; i < argc; ++i)
        line += (i > 2 ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "exitcode: cannot start %ls (error %lu)\n", argv[2], error);
        if (FILE *result = _wfopen(argv[1], L"w")) {
            std::fprintf(result, "not started %lu\n", error);
            std::fclose(result);
        }
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    if (FILE *result = _wfopen(argv[1], L"w")) {
        std::fprintf(result, "%lu\n", code);
        std::fclose(result);
    }
    return int(code);
}
