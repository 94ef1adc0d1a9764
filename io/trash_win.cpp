// SPDX-License-Identifier: MIT
#include "trash.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <shellapi.h>

bool moveToUserTrash(const QString &path, QString *inTrash)
{
    if (QFile::moveToTrash(path, inTrash))
        return true;
    // The shell's older operation, which Wine implements too; it does not
    // tell where the file went.
    if (inTrash)
        inTrash->clear();
    std::wstring from = QDir::toNativeSeparators(QDir::cleanPath(QDir().absoluteFilePath(path)))
                                .toStdWString();
    from.push_back(L'\0'); // a list of names, ended by an empty one
    SHFILEOPSTRUCTW operation {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted
            && !QFileInfo::exists(path);
}
