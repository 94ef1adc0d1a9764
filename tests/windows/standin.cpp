// SPDX-License-Identifier: MIT
// Stands in for Left 4 Dead on Windows: records the arguments it was started
// with, as the C runtime split its command line, one a line in UTF-8, in
// left4dead-arguments.txt beside itself; before that, in left4dead-started.txt,
// its argv[0], its working folder and the variable LAUNCH_TEST_PROBE.
// A plain program, linked statically: it runs wherever it is copied.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

static std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

// Written under another name first, then renamed: a reader never sees half.
static bool writeRecord(const std::wstring &path, const std::string &text)
{
    const std::wstring partial = path + L".partial";
    FILE *file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

int wmain(int argc, wchar_t **argv)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 2;
    std::wstring folder(self, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);

    wchar_t here[MAX_PATH];
    const DWORD hereLength = GetCurrentDirectoryW(MAX_PATH, here);
    const wchar_t *probe = _wgetenv(L"LAUNCH_TEST_PROBE");
    const std::string started = utf8(argv[0]) + '\n' + utf8(std::wstring(here, hereLength)) + '\n'
            + (probe ? utf8(probe) : std::string()) + '\n';

    std::string arguments;
    for (int i = 1; i < argc; ++i)
        arguments += utf8(argv[i]) + '\n';
    if (!writeRecord(folder + L"left4dead-started.txt", started)
        || !writeRecord(folder + L"left4dead-arguments.txt", arguments))
        return 1;
    std::printf("Left 4 Dead stand-in: arguments written beside %ls\n", self);
    return 0;
}
