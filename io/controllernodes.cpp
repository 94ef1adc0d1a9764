// SPDX-License-Identifier: MIT
#include "controllernodes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString controllerDeviceFolder()
{
#ifdef Q_OS_WIN
    return {};
#else
    return QStringLiteral("/dev");
#endif
}

bool controllerNodeReadable(const QString &deviceFolder)
{
    const auto anyReadable = [](const QString &folder, const QStringList &patterns) {
        const QFileInfoList nodes = QDir(folder).entryInfoList(
                patterns, QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        return std::any_of(nodes.cbegin(), nodes.cend(),
                           [](const QFileInfo &node) { return node.isReadable(); });
    };
    return anyReadable(deviceFolder + QStringLiteral("/input"),
                       {QStringLiteral("event*"), QStringLiteral("js*")})
            || anyReadable(deviceFolder, {QStringLiteral("hidraw*")});
}

QStringList controllerNodeFolders(const QString &deviceFolder)
{
    QStringList folders;
    for (const QString &folder : {deviceFolder, deviceFolder + QStringLiteral("/input")}) {
        if (QFileInfo(folder).isDir())
            folders.append(folder);
    }
    return folders;
}
