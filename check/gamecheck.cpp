// SPDX-License-Identifier: MIT
#include "gamecheck.h"

#include "checkreport.h"
#include "launchcheck.h"
#include "missioncheck.h"

#include "catalogue/mapsfolder.h"
#include "game/steamlibraries.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QString placeText(const GameSearchStep &step)
{
    switch (step.place) {
    case GamePlace::WorkingFolder:
        return QStringLiteral("working folder ")
                + quotedPath(QFileInfo(step.path).absoluteFilePath());
    case GamePlace::SteamRegistry:
        return QStringLiteral("registry key ") + step.path;
    case GamePlace::SteamRoot:
        return QStringLiteral("Steam folder ") + quotedPath(step.path);
    case GamePlace::LibraryList:
        return QStringLiteral("  library list ") + quotedPath(step.path);
    case GamePlace::Library:
        break;
    }
    return QStringLiteral("  library ") + quotedPath(step.path)
            + (step.listsGame ? QStringLiteral(" (its apps list Left 4 Dead)") : QString());
}

QString findingText(const GameSearchStep &step)
{
    const QString gameFolder = QStringLiteral("steamapps/common/left 4 dead");
    switch (step.finding) {
    case GameFinding::Found:
        return step.place == GamePlace::WorkingFolder ? QStringLiteral("holds left4dead.exe")
                                                      : QStringLiteral("holds ") + gameFolder;
    case GameFinding::NoGame:
        return step.place == GamePlace::WorkingFolder ? QStringLiteral("no left4dead.exe")
                                                      : QStringLiteral("no ") + gameFolder;
    case GameFinding::NotAFolder:
        return QStringLiteral("not a folder");
    case GameFinding::SameFolder:
        return QStringLiteral("passed over: the same folder as one looked at before");
    case GameFinding::NoSteamPath:
        return QStringLiteral("no value named SteamPath, or an empty one");
    case GameFinding::ListRead:
        return QStringLiteral("lists %1 %2")
                .arg(step.libraries)
                .arg(step.libraries == 1 ? QStringLiteral("library") : QStringLiteral("libraries"));
    case GameFinding::ListBroken:
        return QStringLiteral("broken; %1 read before the fault")
                .arg(step.libraries == 1 ? QStringLiteral("1 library")
                                         : QStringLiteral("%1 libraries").arg(step.libraries));
    case GameFinding::ListMissing:
        return QStringLiteral("missing");
    case GameFinding::ListNotAFile:
        return QStringLiteral("not a regular file, so not opened");
    case GameFinding::ListTooLarge:
        return QStringLiteral("larger than %1 KiB, so not read").arg(libraryListSizeLimit / 1024);
    case GameFinding::ListUnreadable:
        return QStringLiteral("cannot be read");
    case GameFinding::RelativePath:
        return QStringLiteral("passed over: not an absolute path");
    case GameFinding::ControlCharacter:
        break;
    }
    return QStringLiteral("passed over: it holds a control character");
}

QString languagePlaceText(const LanguageStep &step)
{
    switch (step.place) {
    case LanguagePlace::Manifest:
        return QStringLiteral("the game's manifest ") + quotedPath(step.path);
    case LanguagePlace::ClientFile:
        return QStringLiteral("Steam's registry.vdf ") + quotedPath(step.path);
    case LanguagePlace::ClientRegistry:
        break;
    }
    return QStringLiteral("registry value ") + step.path;
}

QString languageFindingText(const LanguageStep &step)
{
    switch (step.finding) {
    case LanguageFinding::Named:
        return QStringLiteral("names ") + quoted(step.value);
    case LanguageFinding::NotAName:
        return QStringLiteral("names %1, which is no language name (ASCII letters only, %2 at "
                              "most), so English")
                .arg(quoted(step.value))
                .arg(languageNameLimit);
    case LanguageFinding::NoLanguage:
        return QStringLiteral("names no language");
    case LanguageFinding::Broken:
        return QStringLiteral("broken, so not used");
    case LanguageFinding::Missing:
        return QStringLiteral("missing");
    case LanguageFinding::NotAFile:
        return QStringLiteral("not a regular file, so not opened");
    case LanguageFinding::TooLarge:
        return QStringLiteral("larger than %1 KiB, so not read").arg(languageFileSizeLimit / 1024);
    case LanguageFinding::Unreadable:
        break;
    }
    return QStringLiteral("cannot be read");
}

} // namespace

QStringList gameLanguageLines(const GameLanguage &language)
{
    QStringList lines;
    for (const LanguageStep &step : language.steps)
        lines << QStringLiteral("  ") + languagePlaceText(step) + QStringLiteral(": ")
                        + languageFindingText(step);
    const bool decided = !language.steps.isEmpty()
            && (language.steps.last().finding == LanguageFinding::Named
                || language.steps.last().finding == LanguageFinding::NotAName);
    lines.prepend(QStringLiteral("language: ") + language.name
                  + (decided ? QStringLiteral(", from ") + languagePlaceText(language.steps.last())
                             : QStringLiteral(", as no place names one")));
    return lines;
}

QStringList gameSearchLines(const GameSearch &search, const ProgramLookup &findProgram)
{
    QStringList lines;
    for (const GameSearchStep &step : search.steps)
        lines << placeText(step) + QStringLiteral(": ") + findingText(step);
    if (!search.gameFolder) {
        lines << QStringLiteral("Left 4 Dead not found!");
        return lines;
    }
    const QDir gameDir(*search.gameFolder);
    lines << QStringLiteral("game folder: ")
                    + quotedPath(QFileInfo(*search.gameFolder).absoluteFilePath());
    const std::optional<QDir> maps = findMapsFolder(gameDir);
    lines << QStringLiteral("maps folder: ")
                    + (maps ? quotedPath(maps->absolutePath())
                            : QStringLiteral(
                                    "missing, so Quorvane says \"Incorrect Left 4 Dead folder\""));
    lines << launchLines(gameDir, search.client, findProgram);
    return lines;
}

int runGameCheck(QTextStream &out)
{
    const GameSearch search = searchGameFolder();
    QStringList lines = gameSearchLines(
            search, [](const QString &name) { return QStandardPaths::findExecutable(name); });
    if (search.gameFolder) {
        const GameLanguage language = findGameLanguage(search);
        lines << gameLanguageLines(language);
        const QDir gameDir(*search.gameFolder);
        if (const std::optional<QDir> maps = findMapsFolder(gameDir))
            lines << QStringLiteral("launcher files: %1 in the maps folder")
                             .arg(listLauncherEntries(*maps).size());
        lines << gameSourceLines(readGameContent(gameDir, PackEntries::Missions, language.name));
    }
    for (const QString &line : lines)
        out << line << '\n';
    return search.gameFolder ? 0 : 1;
}
