// SPDX-License-Identifier: MIT
#include "picturecheck.h"

#include "checkreport.h"

#include <QSet>

namespace {

QString pictureFinding(const MenuPicture &picture)
{
    if (!picture.image.isNull())
        return QStringLiteral("read, %1 x %2, from %3")
                .arg(picture.image.width())
                .arg(picture.image.height())
                .arg(picture.lookup.texture);
    if (picture.lookup.texture.isEmpty()) {
        QString text = QStringLiteral("not shown: ") + picture.lookup.error;
        if (!picture.lookup.tried.isEmpty())
            text += QStringLiteral("; tried ") + picture.lookup.tried.join(QStringLiteral(", "));
        return text;
    }
    QString text = QStringLiteral("not shown: %1 cannot be read: %2")
                           .arg(picture.lookup.texture, picture.error);
    if (picture.offset >= 0)
        text += QStringLiteral(" (at byte %1)").arg(picture.offset);
    return text;
}

} // namespace

QStringList pictureLines(const Mission &mission, const QList<PictureSource> &sources,
                         const QString &indent)
{
    QStringList lines;
    QSet<QString> told;
    const auto tell = [&](const QString &what, const QString &name) {
        if (name.isEmpty() || told.contains(name))
            return;
        told.insert(name);
        lines.append(indent + what + u' ' + quoted(name) + QStringLiteral(": ")
                     + pictureFinding(readMenuPicture(name, sources)));
    };
    tell(QStringLiteral("poster"), mission.posterImage);
    for (const MissionMode &mode : mission.modes) {
        for (const MissionChapter &chapter : mode.chapters)
            tell(QStringLiteral("map ") + quoted(chapter.map) + QStringLiteral(" image"),
                 chapter.image);
    }
    return lines;
}
