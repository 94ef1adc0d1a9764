// SPDX-License-Identifier: MIT
#include "missionsources.h"

#include "game/contentfolders.h"
#include "io/lettercase.h"
#include "io/regularfile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace {

const QString missionsFolder = QStringLiteral("missions");

MissionRejection sizeRejection(qint64 size)
{
    MissionRejection rejected;
    rejected.rule = MissionRule::SizeLimit;
    rejected.size = size;
    return rejected;
}

// Whether `name` is a numbered archive <stem>_NNN.vpk of a pack in parts
// whose <stem>_dir.vpk lies beside it: a part of that add-on, no pack of its
// own.
bool isNumberedArchive(const QString &name, const QStringList &stems)
{
    const QString base = name.chopped(4); // without ".vpk"
    const qsizetype underscore = base.lastIndexOf(u'_');
    const QStringView number = QStringView(base).sliced(underscore + 1);
    return underscore > 0 && number.size() >= 3
            && std::all_of(number.begin(), number.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; })
            && stems.contains(base.first(underscore).toCaseFolded());
}

// Whether a pack's entry is a mission file: missions/<name>.txt.
bool isMissionPath(const QString &path)
{
    const qsizetype slash = path.indexOf(u'/');
    return slash == missionsFolder.size() && path.indexOf(u'/', slash + 1) < 0
            && path.startsWith(missionsFolder, Qt::CaseInsensitive)
            && path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

// Reads the mission files at `paths` of `source` with `read`, in name order
// and at most missionFilesPerSource of them.
void readMissionFiles(MissionSource &source, const QStringList &paths,
                      const std::function<MissionFileReading(qsizetype)> &read)
{
    QList<qsizetype> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return namedBefore(paths.at(a), paths.at(b)); });
    const qsizetype kept = qMin<qsizetype>(order.size(), missionFilesPerSource);
    source.missionsLeftOut = int(order.size() - kept);
    for (qsizetype i = 0; i < kept; ++i)
        source.missions.append(read(order.at(i)));
}

// Reads the directory of the pack `source` names, as much of it as `entries`
// asks, and its mission files.
void readPack(MissionSource &source, PackEntries entries)
{
    QStringList folders;
    if (entries == PackEntries::Missions) {
        folders.append(missionsFolder);
        if (source.kind == MissionSourceKind::GamePack)
            folders.append(QStringLiteral("resource"));
    }
    VpkPack pack(source.path, folders);
    source.pack = pack.reading();
    if (!source.pack.ok())
        return;
    const VpkDirectory &directory = pack.reading().directory;
    QList<const VpkEntry *> missions;
    QStringList paths;
    for (const VpkEntry &entry : directory.entries) {
        if (isMissionPath(entry.path)) {
            missions.append(&entry);
            paths.append(entry.path);
        }
    }
    readMissionFiles(source, paths, [&](qsizetype index) {
        const VpkEntry &entry = *missions.at(index);
        MissionFileReading file;
        file.path = entry.path;
        const VpkFileResult bytes = pack.readFile(entry, missionSizeLimit);
        if (bytes.ok())
            file.reading = readMission(bytes.bytes);
        else if (bytes.error.fault == VpkFault::TooLarge)
            file.reading = sizeRejection(entry.preload.size() + qint64(entry.length));
        else
            file.unreadable = bytes.error.reason;
        return file;
    });
}

// Reads the loose mission files of the missions folder `source` names.
void readMissionsFolder(MissionSource &source)
{
    // Files and links to files only: a FIFO or a device is not even listed.
    const QStringList names = entryNames(source.path, QDir::Files, [](const QString &name) {
        return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    });
    QStringList paths;
    for (const QString &name : names)
        paths.append(missionsFolder + u'/' + name);
    readMissionFiles(source, paths, [&](qsizetype index) {
        return readLooseMission(source.path + u'/' + names.at(index));
    });
}

// Whether the game's pack `source` holds the texts, and its entry.
bool findPackTexts(GameTexts &texts, const MissionSource &source, const VpkEntry *&entry)
{
    if (!source.found || !source.pack.ok())
        return false;
    entry = findVpkEntry(source.pack.directory, gameTextsPath(texts.language));
    if (!entry)
        return false;
    texts.pack = source.path;
    texts.path = entry->path;
    return true;
}

// Whether the content folder of the missions folder `source` holds the texts
// loose.
bool findLooseTexts(GameTexts &texts, const MissionSource &source)
{
    const QString path = gameTextsPath(texts.language);
    const qsizetype slash = path.indexOf(u'/');
    const QString folder = folderIgnoringCase(source.contentPath, path.first(slash));
    texts.path = folder.isEmpty() ? QString()
                                  : entryIgnoringCase(folder, path.sliced(slash + 1), QDir::Files);
    return !texts.path.isEmpty();
}

// Reads the texts found, keeping the tokens in `wanted` (all when there is
// none).
void readTexts(GameTexts &texts, const VpkDirectory *directory, const VpkEntry *entry,
               const std::optional<QSet<QString>> &wanted)
{
    QByteArray bytes;
    bool tooLarge = false;
    if (entry) {
        const VpkFileResult file = readVpkFile(texts.pack, *directory, *entry, textTokensSizeLimit);
        tooLarge = file.error.fault == VpkFault::TooLarge;
        if (!file.ok() && !tooLarge) {
            texts.unreadable = file.error.reason;
            return;
        }
        bytes = file.bytes;
    } else {
        const FileReading file = readRegularFile(texts.path, textTokensSizeLimit);
        if (file.opening.kind != FileOpening::Opened) {
            texts.unreadable = file.opening.kind == FileOpening::Failed
                    ? file.opening.error
                    : QStringLiteral("not a regular file");
            return;
        }
        tooLarge = file.tooLarge;
        bytes = file.bytes;
    }
    if (tooLarge)
        texts.tokens.problem = TextTokensProblem::SizeLimit;
    else
        texts.tokens = wanted ? readTextTokens(bytes, *wanted) : readTextTokens(bytes);
}

// The tokens that the accepted missions' titles and chapter names name,
// case-folded.
QSet<QString> wantedTokens(const QList<MissionSource> &sources)
{
    QSet<QString> wanted;
    const auto want = [&wanted](const QString &text) {
        if (text.startsWith(u'#'))
            wanted.insert(foldedTokenName(QStringView(text).sliced(1)));
    };
    for (const MissionSource &source : sources) {
        for (const MissionFileReading &file : source.missions) {
            const auto *mission = std::get_if<Mission>(&file.reading);
            if (!mission)
                continue;
            want(mission->displayTitle);
            for (const MissionMode &mode : mission->modes) {
                for (const MissionChapter &chapter : mode.chapters)
                    want(chapter.displayName);
            }
        }
    }
    return wanted;
}

} // namespace

std::optional<QString> acceptedLanguageName(QStringView value)
{
    if (value.isEmpty() || value.size() > languageNameLimit
        || !std::all_of(value.begin(), value.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
           }))
        return std::nullopt;
    return value.toString().toLower();
}

QString gameTextsPath(const QString &language)
{
    return QStringLiteral("resource/left4dead_") + language + QStringLiteral(".txt");
}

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
    MissionSource source;
    source.kind = MissionSourceKind::AddonPack;
    source.path = packPath;
    source.found = true;
    source.contentFolder = QStringLiteral("left4dead");
    readPack(source, entries);
    return source;
}

GameContent readGameContent(const QDir &gameDir, PackEntries entries, const QString &language)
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

    // The sources in order, found before any is read.
    QList<MissionSource> &sources = content.sources;
    for (const QString &folder : std::as_const(content.contentFolders)) {
        const QString contentPath = folderIgnoringCase(game, folder);
        if (contentPath.isEmpty())
            continue;
        MissionSource pack;
        pack.kind = MissionSourceKind::GamePack;
        pack.path = entryIgnoringCase(contentPath, QStringLiteral("pak01_dir.vpk"), QDir::Files);
        pack.found = !pack.path.isEmpty();
        if (!pack.found)
            pack.path = contentPath + QStringLiteral("/pak01_dir.vpk");
        MissionSource loose;
        loose.kind = MissionSourceKind::GameFolder;
        loose.path = entryIgnoringCase(contentPath, missionsFolder, QDir::Dirs);
        loose.found = !loose.path.isEmpty();
        if (!loose.found)
            loose.path = contentPath + u'/' + missionsFolder;
        for (MissionSource *source : {&pack, &loose}) {
            source->contentFolder = folder;
            source->contentPath = contentPath;
            sources.append(std::move(*source));
        }
    }
    if (!left4dead.isEmpty())
        content.addonsFolder = folderIgnoringCase(left4dead, QStringLiteral("addons"));
    if (!content.addonsFolder.isEmpty()) {
        // Regular files and links to them: a FIFO or a device is not even
        // listed, and what is opened is checked again.
        QStringList names = entryNames(content.addonsFolder, QDir::Files, [](const QString &name) {
            return name.endsWith(QLatin1String(".vpk"), Qt::CaseInsensitive);
        });
        std::sort(names.begin(), names.end(), namedBefore);
        QStringList stems; // of the packs in parts, <stem>_dir.vpk, letter case folded
        for (const QString &name : std::as_const(names)) {
            if (name.endsWith(QLatin1String("_dir.vpk"), Qt::CaseInsensitive))
                stems.append(name.chopped(8).toCaseFolded());
        }
        for (const QString &name : std::as_const(names)) {
            if (isNumberedArchive(name, stems))
                continue;
            MissionSource source;
            source.kind = MissionSourceKind::AddonPack;
            source.path = content.addonsFolder + u'/' + name;
            source.found = true;
            source.contentFolder = QStringLiteral("left4dead");
            source.contentPath = left4dead;
            sources.append(std::move(source));
        }
    }

    // One after another: on several threads the bench's game folder read no
    // faster, and under Wine the process then crashed or hung at its end.
    for (MissionSource &source : sources) {
        if (!source.found)
            continue;
        if (source.kind == MissionSourceKind::GameFolder)
            readMissionsFolder(source);
        else
            readPack(source, entries);
    }

    // The game finds a path once along its search path: a mission file of
    // the game's own found again in a later source is left out.
    QHash<QString, QString> readIn;
    for (MissionSource &source : sources) {
        if (source.kind == MissionSourceKind::AddonPack)
            continue;
        for (MissionFileReading &file : source.missions) {
            const QString folded = file.path.toCaseFolded();
            if (const auto first = readIn.constFind(folded); first != readIn.cend()) {
                file = MissionFileReading {file.path, {}, {}, *first};
                continue;
            }
            readIn.insert(folded, source.path);
        }
    }

    // The texts, where first found, in a content folder's pack before its
    // loose files; only the tokens the missions name are kept, and none is
    // read when they name none. quorvane-check tells of every token.
    std::optional<QSet<QString>> wanted;
    if (entries == PackEntries::Missions)
        wanted = wantedTokens(sources);
    content.englishTexts.language = QString::fromUtf16(englishLanguage);
    content.languageTexts.language
            = acceptedLanguageName(language).value_or(content.englishTexts.language);
    for (GameTexts *texts : {&content.languageTexts, &content.englishTexts}) {
        if (texts != &content.englishTexts && texts->language == content.englishTexts.language)
            continue;
        for (const MissionSource &source : std::as_const(sources)) {
            if (source.kind == MissionSourceKind::AddonPack)
                break;
            const VpkEntry *entry = nullptr;
            if (source.kind == MissionSourceKind::GamePack ? !findPackTexts(*texts, source, entry)
                                                           : !findLooseTexts(*texts, source))
                continue;
            if (!wanted || !wanted->isEmpty())
                readTexts(*texts, entry ? &source.pack.directory : nullptr, entry, wanted);
            break;
        }
    }
    content.titleTokens
            = withEnglishBehind(content.languageTexts.tokens, content.englishTexts.tokens);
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
            campaign.title = missionTitle(*mission, content.titleTokens);
            for (const MissionMode &mode : mission->modes) {
                QStringList titles;
                for (const MissionChapter &chapter : mode.chapters)
                    titles.append(chapterTitle(chapter, content.titleTokens));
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
