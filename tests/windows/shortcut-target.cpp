// SPDX-License-Identifier: MIT
// shortcut-target FILE.lnk: prints the program a Windows shortcut starts and
// its start folder, one a line in UTF-8, as the shell reads them. No Qt: the
// installer's test runs it under Wine in a prefix without Quorvane's DLLs.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

static void print(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2) {
        std::fputs("usage: shortcut-target FILE.lnk\n", stderr);
        return 2;
    }
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    wchar_t target[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    const bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IShellLinkW, reinterpret_cast<void **>(&link)))
            && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))
            && SUCCEEDED(file->Load(argv[1], STGM_READ))
            && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
            && SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
    if (read) {
        print(target);
        print(folder);
    } else {
        std::fputs("shortcut-target: cannot read the shortcut\n", stderr);
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return read ? 0 : 1;
}
