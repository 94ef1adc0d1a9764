// SPDX-License-Identifier: MIT
#include "missionsources.h"

#include "game/contentfolders.h"
#include "io/regularfile.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

namespace {

const QString missionsFolder = QStringLiteral("missions");

// The entry of `folder` named `name` with letter case ignored (the exact
// spelling first), of the kinds that `filters` lists; empty when none is.
QString entryIgnoringCase(const QString &folder, const QString &name, QDir::Filters filters)
{
    const QStringList names
            = QDir(folder, name, QDir::Name | QDir::IgnoreCase, filters).entryList();
    if (names.isEmpty())
        return {};
    return QDir::cleanPath(folder + u'/' + (names.contains(name) ? name : names.first()));
}

// The folder `relative` ("a/b") below `base`, each name matched with letter
// case ignored; empty when one is missing.
QString folderIgnoringCase(QString base, const QString &relative)
{
    for (const QString &name : relative.split(u'/', Qt::SkipEmptyParts)) {
        base = entryIgnoringCase(base, name, QDir::Dirs | QDir::NoDotAndDotDot);
        if (base.isEmpty())
            return {};
    }
    return base;
}

// Orders names with letter case ignored, code by code; the spelling decides
// a tie.
bool namedBefore(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

MissionRejection sizeRejection(qint64 size)
{
    MissionRejection rejected;
    rejected.rule = MissionRule::SizeLimit;
    rejected.size = size;
    return rejected;
}

// Whether a pack's entry is a mission file: missions/<name>.txt.
bool isMissionPath(const QString &path)
{
    const qsizetype slash = path.indexOf(u'/');
    return slash == missionsFolder.size() && path.indexOf(u'/', slash + 1) < 0
            && path.startsWith(missionsFolder, Qt::CaseInsensitive)
            && path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// The game's own mission files read so far, by their path with letter case
// folded: the source that gave each.
using ReadPaths = QHash<QString, QString>;

// Reads the mission files at `paths` of `source` with `read`, in name order
// and at most missionFilesPerSource of them. With `readBefore`, a path
// already read from an earlier source is not read again.
void readMissionFiles(MissionSource &source, const QStringList &paths,
                      const std::function<MissionFileReading(qsizetype)> &read,
                      ReadPaths *readBefore)
{
    QList<qsizetype> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return namedBefore(paths.at(a), paths.at(b)); });
    const qsizetype kept = qMin<qsizetype>(order.size(), missionFilesPerSource);
    source.missionsLeftOut = int(order.size() - kept);
    for (qsizetype i = 0; i < kept; ++i) {
        const QString &path = paths.at(order.at(i));
        const QString folded = path.toCaseFolded();
        if (readBefore && readBefore->contains(folded)) {
            MissionFileReading skipped;
            skipped.path = path;
            skipped.readBefore = readBefore->value(folded);
            source.missions.append(std::move(skipped));
            continue;
        }
        source.missions.append(read(order.at(i)));
        if (readBefore)
            readBefore->insert(folded, source.path);
    }
}

// Reads a pack's directory, as much of it as `entries` asks, and its
// mission files.
MissionSource readPack(MissionSourceKind kind, const QString &packPath, PackEntries entries,
                       ReadPaths *readBefore)
{
    MissionSource source;
    source.kind = kind;
    source.path = packPath;
    source.found = true;
    QStringList folders;
    if (entries == PackEntries::Missions) {
        folders.append(missionsFolder);
        if (kind == MissionSourceKind::GamePack)
            folders.append(QStringLiteral("resource"));
    }
    source.pack = readVpkDirectory(packPath, folders);
    if (!source.pack.ok())
        return source;
    const VpkDirectory &directory = source.pack.directory;
    QList<const VpkEntry *> missions;
    QStringList paths;
    for (const VpkEntry &entry : directory.entries) {
        if (isMissionPath(entry.path)) {
            missions.append(&entry);
            paths.append(entry.path);
        }
    }
    readMissionFiles(
            source, paths,
            [&](qsizetype index) {
                const VpkEntry &entry = *missions.at(index);
                MissionFileReading file;
                file.path = entry.path;
                const VpkFileResult bytes
                        = readVpkFile(packPath, directory, entry, missionSizeLimit);
                if (bytes.ok())
                    file.reading = readMission(bytes.bytes);
                else if (bytes.error.fault == VpkFault::TooLarge)
                    file.reading = sizeRejection(entry.preload.size() + qint64(entry.length));
                else
                    file.unreadable = bytes.error.reason;
                return file;
            },
            readBefore);
    return source;
}

MissionSource readMissionsFolder(const QString &contentPath, ReadPaths &readBefore)
{
    MissionSource source;
    source.kind = MissionSourceKind::GameFolder;
    source.path = entryIgnoringCase(contentPath, missionsFolder, QDir::Dirs);
    source.found = !source.path.isEmpty();
    if (!source.found) {
        source.path = contentPath + u'/' + missionsFolder;
        return source;
    }
    // Files and links to files only: a FIFO or a device is not even listed.
    const QStringList names
            = QDir(source.path, QStringLiteral("*.txt"), QDir::NoSort, QDir::Files).entryList();
    QStringList paths;
    for (const QString &name : names)
        paths.append(missionsFolder + u'/' + name);
    readMissionFiles(
            source, paths,
            [&](qsizetype index) { return readLooseMission(source.path + u'/' + names.at(index)); },
            &readBefore);
    return source;
}

// The English texts in `bytes`, or why there are none.
void takeTexts(EnglishTexts &texts, const QByteArray &bytes, bool tooLarge)
{
    if (tooLarge)
        texts.tokens.problem = TextTokensProblem::SizeLimit;
    else
        texts.tokens = readTextTokens(bytes);
}

// Looks for the English texts in a content folder: in its pack, then loose.
bool findTexts(EnglishTexts &texts, const MissionSource &pack, const QString &contentPath)
{
    const QString path = QString::fromUtf16(englishTextsPath);
    if (pack.found && pack.pack.ok()) {
        if (const VpkEntry *entry = findVpkEntry(pack.pack.directory, path)) {
            texts.pack = pack.path;
            texts.path = entry->path;
            const VpkFileResult bytes
                    = readVpkFile(pack.path, pack.pack.directory, *entry, textTokensSizeLimit);
            if (bytes.ok() || bytes.error.fault == VpkFault::TooLarge)
                takeTexts(texts, bytes.bytes, !bytes.ok());
            else
                texts.unreadable = bytes.error.reason;
            return true;
        }
    }
    const qsizetype slash = path.indexOf(u'/');
    const QString folder = folderIgnoringCase(contentPath, path.first(slash));
    const QString file = folder.isEmpty()
            ? QString()
            : entryIgnoringCase(folder, path.sliced(slash + 1), QDir::Files);
    if (file.isEmpty())
        return false;
    texts.path = file;
    const FileReading reading = readRegularFile(file, textTokensSizeLimit);
    if (reading.opening.kind == FileOpening::Opened)
        takeTexts(texts, reading.bytes, reading.tooLarge);
    else
        texts.unreadable = reading.opening.kind == FileOpening::Failed
                ? reading.opening.error
                : QStringLiteral("not a regular file");
    return true;
}

} // namespace

MissionFileReading readLooseMission(const QString &path)
{
    MissionFileReading file;
    file.path = missionsFolder + u'/' + QFileInfo(path).fileName();
    const FileReading reading = readRegularFile(path, missionSizeLimit);
    switch (reading.opening.kind) {
    case FileOpening::Opened:
        file.reading = reading.tooLarge ? MissionReading(sizeRejection(reading.size))
                                        : readMission(reading.bytes);
        break;
    case FileOpening::Missing:
        file.unreadable = QStringLiteral("no such file");
        break;
    case FileOpening::NotRegular:
        file.unreadable = QStringLiteral("not a regular file, so it is not read");
        break;
    case FileOpening::Failed:
        file.unreadable = QStringLiteral("cannot be read: ") + reading.opening.error;
        break;
    }
    return file;
}

MissionSource readAddonPack(const QString &packPath, PackEntries entries)
{
    MissionSource source = readPack(MissionSourceKind::AddonPack, packPath, entries, nullptr);
    source.contentFolder = QStringLiteral("left4dead");
    return source;
}

GameContent readGameContent(const QDir &gameDir, PackEntries entries)
{
    GameContent content;
    // The game folder's path as found: relative when the game is the
    // working folder, whose absolute path Qt's text may hold lossily.
    const QString game = QDir::cleanPath(gameDir.path());
    const QString left4dead = folderIgnoringCase(game, QStringLiteral("left4dead"));
    QByteArray gameInfo;
    if (!left4dead.isEmpty()) {
        const QString file
                = entryIgnoringCase(left4dead, QStringLiteral("gameinfo.txt"), QDir::Files);
        if (!file.isEmpty()) {
            const FileReading reading = readRegularFile(file, gameInfoSizeLimit);
            content.gameInfoRead = reading.opening.kind == FileOpening::Opened && !reading.tooLarge;
            gameInfo = reading.bytes;
        }
    }
    content.contentFolders = contentFolders(gameInfo);

    ReadPaths readBefore;
    bool textsFound = false;
    for (const QString &folder : std::as_const(content.contentFolders)) {
        const QString contentPath = folderIgnoringCase(game, folder);
        if (contentPath.isEmpty())
            continue;
        const QString packPath
                = entryIgnoringCase(contentPath, QStringLiteral("pak01_dir.vpk"), QDir::Files);
        MissionSource pack;
        if (packPath.isEmpty()) {
            pack.kind = MissionSourceKind::GamePack;
            pack.path = contentPath + QStringLiteral("/pak01_dir.vpk");
        } else {
            pack = readPack(MissionSourceKind::GamePack, packPath, entries, &readBefore);
        }
        MissionSource loose = readMissionsFolder(contentPath, readBefore);
        textsFound = textsFound || findTexts(content.texts, pack, contentPath);
        for (MissionSource *source : {&pack, &loose}) {
            source->contentFolder = folder;
            source->contentPath = contentPath;
            content.sources.append(std::move(*source));
        }
    }

    if (!left4dead.isEmpty())
        content.addonsFolder = folderIgnoringCase(left4dead, QStringLiteral("addons"));
    if (!content.addonsFolder.isEmpty()) {
        // Regular files and links to them: a FIFO or a device is not even
        // listed, and what is opened is checked again.
        QStringList names
                = QDir(content.addonsFolder, QStringLiteral("*.vpk"), QDir::NoSort, QDir::Files)
                          .entryList();
        std::sort(names.begin(), names.end(), namedBefore);
        for (const QString &name : std::as_const(names)) {
            MissionSource source = readAddonPack(content.addonsFolder + u'/' + name, entries);
            source.contentPath = left4dead;
            content.sources.append(std::move(source));
        }
    }
    return content;
}

QList<CatalogueMission> catalogueMissions(const GameContent &content)
{
    QList<CatalogueMission> missions;
    for (const MissionSource &source : content.sources) {
        for (const MissionFileReading &file : source.missions) {
            const auto *mission = std::get_if<Mission>(&file.reading);
            if (!mission || !file.unreadable.isEmpty() || !file.readBefore.isEmpty())
                continue;
            CatalogueMission campaign;
            campaign.mission = *mission;
            campaign.title = missionTitle(*mission, content.texts.tokens);
            for (const MissionMode &mode : mission->modes) {
                QStringList titles;
                for (const MissionChapter &chapter : mode.chapters)
                    titles.append(chapterTitle(chapter, content.texts.tokens));
                campaign.chapterTitles.append(titles);
            }
            campaign.addon = source.kind == MissionSourceKind::AddonPack;
            if (source.kind != MissionSourceKind::GameFolder)
                campaign.pack = source.path;
            campaign.contentFolder = source.contentPath;
            campaign.file = file.path;
            missions.append(std::move(campaign));
        }
    }
    const auto before = [](const CatalogueMission &a, const CatalogueMission &b) {
        if (a.addon != b.addon)
            return b.addon;
        if (const int title = a.title.compare(b.title, Qt::CaseInsensitive))
            return title < 0;
        const QString packA = QFileInfo(a.pack).fileName();
        const QString packB = QFileInfo(b.pack).fileName();
        if (const int pack = packA.compare(packB, Qt::CaseInsensitive))
            return pack < 0;
        if (const int file = a.file.compare(b.file, Qt::CaseInsensitive))
            return file < 0;
        return a.title + a.pack + a.file < b.title + b.pack + b.file;
    };
    std::stable_sort(missions.begin(), missions.end(), before);
    return missions;
}
