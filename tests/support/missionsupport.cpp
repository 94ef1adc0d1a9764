// SPDX-License-Identifier: MIT
#include "missionsupport.h"

#include "coresupport.h"

#include "catalogue/missionfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

static QString quotedKey(const QString &text)
{
    return u'"' + text + u'"';
}

QByteArray missionText(const QString &name, const QString &modes, const QString &title,
                       const QString &author, const QString &website)
{
    QString text = QStringLiteral("\"mission\"\n{\n\t\"Name\"\t") + quotedKey(name)
            + QStringLiteral("\n\t\"Version\"\t\"1\"\n");
    const auto field = [&text](const char *key, const QString &value) {
        if (!value.isEmpty())
            text += QStringLiteral("\t\"%1\"\t").arg(QLatin1String(key)) + quotedKey(value) + u'\n';
    };
    field("DisplayTitle", title);
    field("Author", author);
    field("Website", website);
    text += QStringLiteral("\t\"modes\"\n\t{\n");
    for (const QString &mode : modes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = mode.indexOf(u'=');
        text += QStringLiteral("\t\t") + quotedKey(mode.first(equals))
                + QStringLiteral("\n\t\t{\n");
        const QStringList chapters = mode.sliced(equals + 1).split(u',');
        for (qsizetype i = 0; i < chapters.size(); ++i) {
            const QString &chapter = chapters.at(i);
            const qsizetype colon = chapter.indexOf(u':');
            text += QStringLiteral("\t\t\t\"%1\" { \"Map\" ").arg(i + 1)
                    + quotedKey(colon < 0 ? chapter : chapter.first(colon));
            if (colon >= 0)
                text += QStringLiteral(" \"DisplayName\" ") + quotedKey(chapter.sliced(colon + 1));
            text += QStringLiteral(" }\n");
        }
        text += QStringLiteral("\t\t}\n");
    }
    return (text + QStringLiteral("\t}\n}\n")).toUtf8();
}

QByteArray englishTexts(const QMap<QString, QString> &tokens)
{
    return gameTexts(QStringLiteral("English"), tokens);
}

QByteArray gameTexts(const QString &language, const QMap<QString, QString> &tokens,
                     QStringConverter::Encoding encoding)
{
    QString text = QStringLiteral("\"lang\"\n{\n\t\"Language\"\t") + quotedKey(language)
            + QStringLiteral("\n\t\"Tokens\"\n\t{\n");
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
        text += QStringLiteral("\t\t") + quotedKey(it.key()) + u'\t' + quotedKey(it.value())
                + u'\n';
    text += QStringLiteral("\t}\n}\n");
    if (encoding == QStringConverter::Utf8)
        return text.toUtf8();
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

QByteArray gameInfoText(const QStringList &paths)
{
    QByteArray text = "\"GameInfo\"\n{\n\tgame \"Left 4 Dead\"\n\tFileSystem\n\t{\n"
                      "\t\tSteamAppId 500\n\t\tSearchPaths\n\t\t{\n";
    for (const QString &path : paths)
        text += "\t\t\tGame\t" + path.toUtf8() + '\n';
    return text + "\t\t}\n\t}\n}\n";
}

QString writeAddon(const QString &gameFolder, const QString &packName,
                   const QMap<QString, QByteArray> &files)
{
    const QString path = gameFolder + QStringLiteral("/left4dead/addons/") + packName;
    writeFile(path, vpkPack(files));
    return path;
}

QMap<QString, QByteArray> folderFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir top(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(top.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        files.insert(top.relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

QMap<QString, QByteArray> folderTree(const QString &folder)
{
    QMap<QString, QByteArray> entries = folderFiles(folder);
    const QDir top(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(top.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(top.relativeFilePath(it.next()) + u'/', {});
    return entries;
}

QList<VpkPackFile> archivedFiles(const QMap<QString, QByteArray> &files)
{
    QList<VpkPackFile> archived;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        archived.append({it.key(), it.value(), 0, 0});
    return archived;
}

QMap<QString, QByteArray> addonFiles(const QString &file, const QByteArray &mission)
{
    QMap<QString, QByteArray> files = {{QStringLiteral("missions/") + file, mission}};
    const MissionReading reading = readMission(mission);
    if (const auto *read = std::get_if<Mission>(&reading)) {
        for (const MissionMode &mode : read->modes) {
            for (const MissionChapter &chapter : mode.chapters)
                files.insert(QStringLiteral("maps/") + chapter.map + QStringLiteral(".bsp"),
                             "stand-in map " + chapter.map.toUtf8());
        }
    }
    return files;
}
