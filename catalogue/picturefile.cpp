// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include <QDir>
#include <QFileInfo>

static bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

PictureNameFault checkPictureName(const QString &name)
{
    const QString path = QString(name).replace(u'\\', u'/');
    if (path.startsWith(u"//"))
        return PictureNameFault::NetworkPath;
    if (path.startsWith(u'/'))
        return PictureNameFault::Absolute;
    if (path.size() >= 2 && isAsciiLetter(path.at(0)) && path.at(1) == u':')
        return PictureNameFault::DriveLetter;
    if (path.contains(u':'))
        return PictureNameFault::Colon;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return PictureNameFault::ControlCharacter;
    }
    for (const QStringView segment : QStringView(path).tokenize(u'/')) {
        if (segment == u"..")
            return PictureNameFault::ParentFolder;
    }
    return PictureNameFault::None;
}

QString resolvePictureFile(const QDir &mapsFolder, const QString &name)
{
    if (checkPictureName(name) != PictureNameFault::None)
        return QString();
    const QString maps = QFileInfo(mapsFolder.absolutePath()).canonicalFilePath();
    const QString picture = QFileInfo(mapsFolder.absoluteFilePath(name)).canonicalFilePath();
    if (maps.isEmpty() || !picture.startsWith(maps + u'/') || !QFileInfo(picture).isFile())
        return QString();
    return picture;
}
