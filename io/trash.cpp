// SPDX-License-Identifier: MIT
#include "trash.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

bool restoreFromTrash(const QString &inTrash, const QString &path)
{
    if (inTrash.isEmpty() || !QFile::rename(inTrash, path))
        return false;
    const QFileInfo trashed(inTrash);
    QFile::remove(trashed.path() + QStringLiteral("/../info/") + trashed.fileName()
                  + QStringLiteral(".trashinfo"));
    return true;
}

bool moveAllToUserTrash(const QStringList &files)
{
    QList<std::pair<QString, QString>> moved; // the file, its path in the trash
    for (const QString &file : files) {
        QString inTrash;
        if (!moveToUserTrash(file, &inTrash)) {
            for (const auto &[back, from] : std::as_const(moved))
                restoreFromTrash(from, back);
            return false;
        }
        moved.append({file, inTrash});
    }
    return true;
}
