// SPDX-License-Identifier: MIT
#include "trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

bool moveToUserTrash(const QString &path, QString *inTrash)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return !data.isEmpty() && QDir().mkpath(data) && QFile::moveToTrash(path, inTrash);
}
