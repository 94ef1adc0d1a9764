// SPDX-License-Identifier: MIT
#include "checkcommand.h"

#include "checkreport.h"
#include "gamecheck.h"
#include "installcheck.h"
#include "missioncheck.h"

#include "catalogue/mapsfolder.h"
#include "game/archiveoffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

struct Request
{
    enum Kind { Check, Game, Install, Help, Version, UsageError } kind = Check;
    QStringList paths;
    QString error;
    QList<QByteArray> rawPaths; // as given, or empty
};

Request parseArguments(const QStringList &arguments, const QList<QByteArray> &rawArguments)
{
    Request request;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (options && argument == u"--")
            options = false;
        else if (options && (argument == u"--help" || argument == u"-h"))
            return {Request::Help, {}, {}, {}};
        else if (options && argument == u"--version")
            return {Request::Version, {}, {}, {}};
        else if (options && argument == u"--game")
            request.kind = Request::Game;
        else if (options && argument == u"--install")
            request.kind = Request::Install;
        else if (options && argument.startsWith(u'-') && argument != u"-")
            return {Request::UsageError, {}, QStringLiteral("unknown option ") + argument, {}};
        else {
            request.paths.append(argument);
            request.rawPaths.append(rawArguments.size() == arguments.size() ? rawArguments.at(i)
                                                                            : QByteArray());
        }
    }
    if (request.kind == Request::Game && !request.paths.isEmpty())
        return {Request::UsageError, {}, QStringLiteral("--game takes no file or folder"), {}};
    if (request.kind == Request::Install && request.paths.isEmpty())
        return {Request::UsageError,
                {},
                QStringLiteral("--install takes the files to install"),
                {}};
    if (request.kind == Request::Check && request.paths.isEmpty())
        return {Request::UsageError,
                {},
                QStringLiteral("no launcher file or maps folder given"),
                {}};
    // A downloaded archive has no other reading than an install's.
    if (request.kind == Request::Check) {
        const auto archives
                = std::count_if(request.paths.cbegin(), request.paths.cend(),
                                [](const QString &path) { return isArchiveName(path); });
        if (archives == request.paths.size())
            request.kind = Request::Install;
        else if (archives > 0)
            return {Request::UsageError,
                    {},
                    QStringLiteral("archives are read as downloads, with --install"),
                    {}};
    }
    return request;
}

// Checks a named or listed entry by its kind, told by its extension: a pack,
// a mission file, or else a launcher file.
CheckReport checkEntryOfAnyKind(const QFileInfo &entry, const QString &shownName)
{
    const QString name = entry.fileName();
    const bool pack = name.endsWith(QLatin1String(".vpk"), Qt::CaseInsensitive);
    const bool mission = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    if (!pack && !mission)
        return checkLauncherEntry(entry, shownName);
    if (!entry.exists())
        return {CheckVerdict::Skipped, {shownName + QStringLiteral(": skipped: no such file")}};
    if (!entry.isFile())
        return {CheckVerdict::Skipped,
                {shownName + QStringLiteral(": skipped: not a regular file, so it is not read")}};
    // Opened as the catalogue opens them, never blocking.
    return pack ? checkPackFile(entry.filePath(), shownName)
                : checkMissionFile(entry.filePath(), shownName);
}

} // namespace

QString checkHelpText()
{
    return QStringLiteral(
            "Usage: quorvane-check FILE...\n"
            "       quorvane-check DIR\n"
            "       quorvane-check --game\n"
            "       quorvane-check --install FILE...\n"
            "       quorvane-check ARCHIVE...\n"
            "\n"
            "Reads Quorvane launcher files exactly as the launcher does and tells, for\n"
            "each, whether the launcher accepts it: under which mode row it is listed\n"
            "and which rows it adds, or every line that breaks a rule. It also warns of\n"
            "the usual mistakes: spaces around the mode, a picture that is missing or\n"
            "that the launcher refuses to open, a picture or map that is there under\n"
            "another letter case, a map title left without a map name, a map name\n"
            "that looks like a title, a row named like a mode row, and non-ASCII text\n"
            "in UTF-8 without a byte-order mark.\n"
            "\n"
            "A FILE ending in .vpk is read as an add-on pack, one ending in .txt as a\n"
            "mission file, as the catalogue reads them: each campaign by mode with its\n"
            "chapters, or why it is left out and where (not a pack, an unknown version,\n"
            "a directory cut off or pointing outside the file, no missions/*.txt, a\n"
            "mission that is not key-value text, no modes, no mode this game plays, a\n"
            "chapter without a Map); then what the game would trip on: a Map whose\n"
            "maps/<Map>.bsp is not in the pack, a Name that is not letters and digits,\n"
            "a Version that is not digits. A file over 1 MiB is rejected unread.\n"
            "\n"
            "Given a single folder (the game's left4dead/maps), it checks every\n"
            "launcher entry in it, in the order the launcher lists them; an entry\n"
            "that is not a regular file is skipped without being opened. Entries\n"
            "whose names are not valid UTF-8, which the launcher leaves out, come\n"
            "last. Pictures are looked up in the folder of the launcher file. A\n"
            "file over 8 MiB is rejected unread, as the launcher leaves it out.\n"
            "Given a game folder (one that holds left4dead), it checks its\n"
            "left4dead/maps so, then every other source of campaigns: the packs and\n"
            "missions folders of the folders the game mounts, and left4dead/addons.\n"
            "\n"
            "With --game, it tells where Quorvane looks for the game, in order (the\n"
            "working folder, then the Steam client's folders and the libraries they\n"
            "list), what it found in each place or why it passed it over, then the\n"
            "game folder and maps folder that Quorvane would use; where the game is\n"
            "started through Steam, also the program that Launch starts; then what\n"
            "each source of campaigns gave.\n"
            "\n"
            "With --install, it tells what Quorvane would do with downloaded files\n"
            "and folders dropped on its window or opened with it, writing nothing:\n"
            "each campaign found (an add-on pack, or loose maps/, materials/ and the\n"
            "other folders of the game's content with a .launcher file), where it\n"
            "would go in the game that Quorvane finds, and entry by entry what would\n"
            "be written where, what it would replace, and what is left out and why.\n"
            "Archives (.zip, .7z, .rar, .tar and its compressed forms) are read so\n"
            "without --install too.\n"
            "\n"
            "Options:\n"
            "  --game      show where the game is found, how it is started and what\n"
            "              its sources of campaigns hold\n"
            "  --install   show what installing the files and folders would do\n"
            "  -h, --help  show this help and end\n"
            "  --version   show the name and version and end\n"
            "  --          end of options: every later argument is a file\n"
            "\n"
            "Exit status: 0 when every file is accepted, 1 when any is rejected or\n"
            "skipped, 2 for a usage error; with --game, 0 when the game is found, 1\n"
            "when not; with --install, 0 when something would be installed, 1 when\n"
            "nothing would.\n");
}

QString checkVersionText()
{
    return QStringLiteral("quorvane-check " QUORVANE_VERSION "\n");
}

int runCheck(const QStringList &arguments, QTextStream &out, QTextStream &err,
             const QList<QByteArray> &rawArguments)
{
    const Request request = parseArguments(arguments, rawArguments);
    if (request.kind == Request::Help) {
        out << checkHelpText();
        return 0;
    }
    if (request.kind == Request::Version) {
        out << checkVersionText();
        return 0;
    }
    if (request.kind == Request::UsageError) {
        err << "quorvane-check: " << request.error << "\nTry \"quorvane-check --help\".\n";
        return 2;
    }
    if (request.kind == Request::Game)
        return runGameCheck(out);
    if (request.kind == Request::Install)
        return runInstallCheck(request.paths, out);
    const QStringList &paths = request.paths;

    // Each entry's check, in the order of the report; each reads its file
    // only when its turn comes.
    QList<std::function<QList<CheckReport>()>> checks;
    const auto checkEntry = [&checks](const QFileInfo &entry, const QString &shownName) {
        checks.append([entry, shownName] { return QList {checkEntryOfAnyKind(entry, shownName)}; });
    };
    const auto reportName = [&checks](const QByteArray &path) {
        checks.append([path] { return QList {reportUndecodableName(path)}; });
    };
    const auto inform = [&checks](const QString &line) {
        checks.append([line] {
            CheckReport report;
            report.lines.append(line);
            report.counted = false;
            return QList {report};
        });
    };
    const auto checkMapsFolder = [&](const QDir &folder) {
        for (const LauncherEntry &entry : listLauncherEntries(folder)) {
            const QString path = folder.filePath(entry.name);
            checkEntry(QFileInfo(path), QDir::toNativeSeparators(path));
        }
        // Left out by the launcher's listing.
        for (const QByteArray &name : undecodableLauncherNames(folder))
            reportName(QFile::encodeName(folder.path()) + '/' + name);
    };
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()
        && QDir(paths.first()).exists(QStringLiteral("left4dead"))) {
        // A game folder: its launcher files, then every other source.
        const QDir game(paths.first());
        const QString shownGame = QStringLiteral("game folder ")
                + quotedPath(QFileInfo(game.path()).absoluteFilePath());
        const std::optional<QDir> maps = findMapsFolder(game);
        if (maps) {
            inform(shownGame + QStringLiteral(": checking its maps folder ")
                   + quotedPath(maps->absolutePath()));
            checkMapsFolder(*maps);
        } else {
            inform(shownGame
                   + QStringLiteral(": no left4dead/maps, so Quorvane says \"Incorrect Left 4 "
                                    "Dead folder\""));
        }
        checks.append([game] {
            // The language of the folder's manifest, or of the Steam client.
            GameSearch given;
            given.gameFolder = game.path();
            return checkGameSources(
                    readGameContent(game, PackEntries::All, findGameLanguage(given).name));
        });
    } else if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
        const QDir folder(paths.first());
        checkMapsFolder(folder);
        if (checks.isEmpty()) {
            out << QDir::toNativeSeparators(folder.path()) << ": no launcher files found\n";
            return 1;
        }
    } else {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QByteArray &raw = request.rawPaths.at(i);
            if (!raw.isEmpty() && QFile::encodeName(paths.at(i)) != raw)
                reportName(raw);
            else
                checkEntry(QFileInfo(paths.at(i)), QDir::toNativeSeparators(paths.at(i)));
        }
    }

    int counts[3] = {};
    qsizetype files = 0;
    for (const auto &check : checks) {
        for (const CheckReport &report : check()) {
            if (report.counted) {
                ++counts[int(report.verdict)];
                ++files;
            }
            for (const QString &line : report.lines)
                out << line << '\n';
        }
    }
    const int accepted = counts[int(CheckVerdict::Accepted)];
    out << files << (files == 1 ? " file: " : " files: ") << accepted << " accepted, "
        << counts[int(CheckVerdict::Rejected)] << " rejected, "
        << counts[int(CheckVerdict::Skipped)] << " skipped\n";
    return files > 0 && accepted == files ? 0 : 1;
}
