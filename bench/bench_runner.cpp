// SPDX-License-Identifier: MIT
// Runs every benchmark side by side, interleaved round by round, and prints
// one table of medians; with a second build's bench_quorvane, also how that
// build compares with this one. The method is in README.md beside this file.
#include "benchclock.h"
#include "expectedarguments.h"
#include "sourcereads.h"
#include "vpkpack.h"
#include "vtfwriter.h"

#include "formats/vpk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

extern char **environ;

namespace {

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(why));
    std::exit(1);
}

struct Run
{
    QList<long long> values; // what the child reported, after its first word
    long long startNs = 0; // right before the child was spawned
    long long endNs = 0; // right after the child was reaped
    long maxRssKiB = 0;
};

// Spawns `program` in `folder`, waits for its end and reads its one report
// line; a program of others (`expectedWord` null) reports nothing.
Run spawn(const QString &program, const QStringList &arguments, const QString &folder,
          const char *expectedWord)
{
    int output[2];
    if (pipe(output) != 0)
        fail(QStringLiteral("pipe"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(folder).constData());
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    QList<QByteArray> bytes {QFile::encodeName(program)};
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    QList<char *> argv;
    for (QByteArray &argument : bytes)
        argv.append(argument.data());
    argv.append(nullptr);

    // The X server finishes with the last client in the background: let it
    // and the rest of the machine settle, so every run starts from quiet.
    QThread::msleep(100);
    Run run;
    pid_t pid = 0;
    run.startNs = monotonicNanoseconds();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("cannot start %1").arg(program));
    close(output[1]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.endNs = monotonicNanoseconds();
    posix_spawn_file_actions_destroy(&actions);

    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    close(output[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 %2 ended with status %3")
                     .arg(program, arguments.join(u' '))
                     .arg(status));
    run.maxRssKiB = usage.ru_maxrss;
    if (!expectedWord)
        return run;
    const QList<QByteArray> words = text.trimmed().split(' ');
    if (words.value(0) != expectedWord)
        fail(QStringLiteral("%1 reported '%2'").arg(program, QString::fromLocal8Bit(text)));
    for (qsizetype i = 1; i < words.size(); ++i)
        run.values.append(words[i].toLongLong());
    return run;
}

// A game folder: the stub game and a maps folder.
QString makeGameFolder(const QString &path)
{
    QDir().mkpath(path + QStringLiteral("/left4dead/maps"));
    const QString game = path + QStringLiteral("/left4dead.exe");
    if (!QFile::copy(QStringLiteral(QUORVANE_SOURCE_DIR "/demo/left4dead.exe"), game))
        fail(QStringLiteral("cannot copy the stub game"));
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// `count` launcher files of mixed modes, 1 to 8 maps each, mixed letter case
// in names and mode lines, some with CR LF line ends.
void writeCatalogue(const QString &maps, int count)
{
    static const char *const modes[]
            = {"cooperative", "Versus", "SURVIVAL", "Cooperative", "versus"};
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int i = 0; i < count; ++i) {
        const QByteArray end = i % 4 == 3 ? "\r\n" : "\n";
        QByteArray text = "Campaign " + QByteArray::number(i) + " of the Long Night" + end
                + modes[next() % 5] + end + "Mapper Guild " + QByteArray::number(next() % 300) + end
                + "https://example.org/campaigns/" + QByteArray::number(i) + end
                + "pictures/campaign_" + QByteArray::number(i) + ".jpg" + end;
        const int mapCount = 1 + int(next() % 8);
        for (int map = 1; map <= mapCount; ++map)
            text += "Chapter " + QByteArray::number(map) + ": The Crossing" + end + "c"
                    + QByteArray::number(i) + "_m" + QByteArray::number(map) + end;
        const QString name
                = QStringLiteral("%1_%2.launcher")
                          .arg(i % 2 ? QStringLiteral("Campaign") : QStringLiteral("campaign"))
                          .arg(i, 5, 10, QLatin1Char('0'));
        writeFile(maps + u'/' + name, text);
    }
}

// Reads every file of `folder` once, so both sides of a comparison start
// from the same warm page cache.
void warm(const QString &folder)
{
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

// The same for one large file, read block by block.
void warmFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    while (!file.read(1 << 20).isEmpty()) { }
}

void warm(const QList<SourceRead> &reads)
{
    for (const SourceRead &read : reads) {
        QFile file(read.path);
        if (file.open(QIODevice::ReadOnly) && file.seek(read.offset))
            file.read(read.length);
    }
}

// A mission file laid out as the game's own: comments, a poster, a
// description, `chapters` chapters in coop and versus and an arena in
// survival, its titles tokens of the English texts or plain.
QByteArray benchMission(const QByteArray &name, int chapters, bool tokens)
{
    const auto title = [&](const QByteArray &what) {
        return tokens ? "#QVBench_" + name + "_" + what : name + " " + what;
    };
    QByteArray text = "// " + name
            + ": a campaign of the benchmark's game folder.\n"
              "// Its layout follows the game's own mission files.\n"
              "\"mission\"\n{\n\t\"Name\"\t\t\""
            + name
            + "\"\n\t\"Version\"\t\"3\"\n"
              "\t\"Author\"\t\"Bench Mappers\"\n\t\"Website\"\t\"https://example.org/"
            + name + "\"\n\t\"DisplayTitle\"\t\"" + title("Title") + "\"\n\t\"Description\"\t\""
            + title("Description") + "\"\n\t\"OuttroImage\"\t\"vgui/outroTitle_" + name
            + "\"\n\n\t\"poster\"\n\t{\n\t\t\"posterImage\"\t\t\"LoadingScreen_" + name
            + "\"\n\t\t\"posterTitle\"\t\t\"" + title("Title")
            + "\" [$!ENGLISH]\n\t\t\"posterTitle_y\"\t\t\"395\"\n\t}\n\n\t\"modes\"\n\t{\n";
    for (const QByteArray mode : {"coop", "versus"}) {
        text += "\t\t\"" + mode + "\"\n\t\t{\n";
        for (int chapter = 1; chapter <= chapters; ++chapter) {
            const QByteArray number = QByteArray::number(chapter);
            const QByteArray map = name.toLower() + "_" + number + (mode == "versus" ? "_vs" : "");
            text += "\t\t\t\"" + number + "\"\n\t\t\t{\n\t\t\t\t\"Map\"\t\t\"" + map
                    + "\"\n\t\t\t\t\"DisplayName\"\t\"" + title("Chapter" + number)
                    + "\"\n\t\t\t\t\"Image\"\t\t\"maps/" + map + "\"\n\t\t\t}\n";
        }
        text += "\t\t}\n";
    }
    return text + "\t\t\"survival\"\n\t\t{\n\t\t\t\"1\"\n\t\t\t{\n\t\t\t\t\"Map\"\t\t\""
            + name.toLower() + "_arena\"\n\t\t\t\t\"DisplayName\"\t\"" + title("Arena")
            + "\"\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

// The reads of a pack's header and directory, and of its mission files' data.
void addPackReads(QList<SourceRead> &reads, const QString &packPath)
{
    const VpkReadResult pack = readVpkDirectory(packPath);
    if (!pack.ok())
        fail(pack.error.reason);
    reads.append({packPath, 0, pack.directory.dataStart});
    for (const VpkEntry &entry : pack.directory.entries) {
        if (!entry.path.startsWith(u"missions/") || !entry.path.endsWith(u".txt"))
            continue;
        const bool own = entry.archiveIndex == vpkOwnData;
        reads.append({own ? packPath : vpkArchivePath(packPath, entry.archiveIndex),
                      (own ? pack.directory.dataStart : 0) + entry.offset, entry.length});
    }
}

void addFileRead(QList<SourceRead> &reads, const QString &path)
{
    reads.append({path, 0, QFileInfo(path).size()});
}

void resizeTo(const QString &path, qint64 size)
{
    if (!QFile::resize(path, size))
        fail(QStringLiteral("cannot resize %1").arg(path));
}

// A game folder as a player's: `launcherFiles` launcher files; the game's
// own pack with a directory of 60,000 entries (the preload bytes of 20,000
// materials) and five campaigns in its numbered archives, sparse files of
// 256 MiB; a content folder left4dead_dlc3 with a loose mission file; the
// English texts of 2,000 tokens; 50 add-ons of 20 MiB each, sparse past
// their small files. Gives the reads that the floor makes.
QList<SourceRead> writeRealGame(const QString &game, int launcherFiles)
{
    QList<SourceRead> reads;
    writeCatalogue(game + QStringLiteral("/left4dead/maps"), launcherFiles);
    const QString left4dead = game + QStringLiteral("/left4dead");
    writeFile(left4dead + QStringLiteral("/gameinfo.txt"),
              "\"GameInfo\"\n{\n\tgame\t\"Left 4 Dead\"\n\tFileSystem\n\t{\n\t\tSteamAppId\t500\n"
              "\t\tSearchPaths\n\t\t{\n\t\t\tGame\tleft4dead_dlc3\n\t\t\tGame\t|gameinfo_path|.\n"
              "\t\t\tGame\thl2\n\t\t}\n\t}\n}\n");
    addFileRead(reads, left4dead + QStringLiteral("/gameinfo.txt"));

    QDir().mkpath(game + QStringLiteral("/left4dead_dlc3/missions"));
    const QString river = game + QStringLiteral("/left4dead_dlc3/missions/river.txt");
    writeFile(river, benchMission("River", 3, true));
    addFileRead(reads, river);

    QList<VpkPackFile> files;
    const QStringList extensions = {"vmt", "vtf", "mdl"};
    for (int i = 0; i < 60000; ++i) {
        const QString extension = extensions.at(i % 3);
        const QByteArray bytes = extension == u"vmt" ? QByteArray(100, 'v') : QByteArray("x");
        files.append({QStringLiteral("materials/models/props_%1/item_%2.%3")
                              .arg(i % 2000)
                              .arg(i)
                              .arg(extension),
                      bytes, extension == u"vmt" ? 100 : 0, i % 8});
    }
    QStringList tokens;
    for (const QByteArray name : {"Hospital", "Smalltown", "Airport", "Farm", "Garage"}) {
        files.append({QStringLiteral("missions/%1.txt").arg(QString::fromLatin1(name).toLower()),
                      benchMission(name, 5, true), 0, int(files.size() % 8)});
        for (const char *what : {"Title", "Description", "Chapter1", "Chapter2", "Chapter3",
                                 "Chapter4", "Chapter5", "Arena"})
            tokens.append(
                    QStringLiteral("QVBench_%1_%2").arg(QLatin1String(name), QLatin1String(what)));
    }
    for (const char *what : {"Title", "Description", "Chapter1", "Chapter2", "Chapter3", "Arena"})
        tokens.append(QStringLiteral("QVBench_River_%1").arg(QLatin1String(what)));
    const QString pak01
            = writeVpkPack(left4dead, QStringLiteral("pak01"), vpkPackBytes(files), true);
    for (quint16 archive = 0; archive < 8; ++archive)
        resizeTo(vpkArchivePath(pak01, archive), qint64(256) << 20);
    addPackReads(reads, pak01);

    QString texts = QStringLiteral("\"lang\"\n{\n\t\"Language\"\t\"English\"\n\t\"Tokens\"\n\t{\n");
    for (int i = 0; i < 2000; ++i)
        tokens.append(QStringLiteral("QVBench_Menu_%1").arg(i));
    for (const QString &token : std::as_const(tokens))
        texts += QStringLiteral("\t\t\"%1\"\t\"The text of %1, as a menu shows it\"\n").arg(token);
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QDir().mkpath(left4dead + QStringLiteral("/resource"));
    const QString english = left4dead + QStringLiteral("/resource/left4dead_english.txt");
    writeFile(english, utf16(texts + QStringLiteral("\t}\n}\n")));
    addFileRead(reads, english);

    QDir().mkpath(left4dead + QStringLiteral("/addons"));
    for (int i = 0; i < 50; ++i) {
        const QByteArray name = "Addon" + QByteArray::number(i);
        QMap<QString, QByteArray> addon
                = {{QStringLiteral("addoninfo.txt"),
                    "\"AddonInfo\" { addonTitle \"" + name + "\" }\n"},
                   {QStringLiteral("missions/addon%1.txt").arg(i), benchMission(name, 4, false)}};
        for (int map = 0; map < 9; ++map)
            addon.insert(QStringLiteral("maps/addon%1_%2.bsp").arg(i).arg(map), "a map");
        for (int material = 0; material < 40; ++material)
            addon.insert(
                    QStringLiteral("materials/vgui/addon%1/picture_%2.vtf").arg(i).arg(material),
                    "a texture");
        const QString path = left4dead
                + QStringLiteral("/addons/addon_%1.vpk").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(path, vpkPack(addon));
        resizeTo(path, qint64(20) << 20);
        addPackReads(reads, path);
    }
    return reads;
}

// Runs `work` in a child process. A program that the runner spawns starts
// in the runner's memory (posix_spawn shares it until the exec), and its
// peak memory counts the runner's: what writing the packs takes stays out.
void inChild(const std::function<void()> &work)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail(QStringLiteral("fork"));
    if (pid == 0) {
        work();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("writing the game folder failed"));
}

template<typename Number> Number median(QList<Number> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString milliseconds(long long ns)
{
    return QString::number(double(ns) / 1e6, 'f', ns < 10000000 ? 3 : 1) + QStringLiteral(" ms");
}

QString mebibytes(long long kib)
{
    return QString::number(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

enum Kind {
    Empty,
    // The same start, timed inside the process from its first static
    // constructor, as the bare form is.
    EmptyInside,
    Small,
    Large,
    ReadSmall,
    ReadLarge,
    Bare,
    Launch,
    ForkExec,
    KeysPanel,
    KeysTree,
    // A game folder like a player's against its launcher files alone, and
    // plain reads of what its other sources are read for.
    LauncherFilesAlone,
    RealGame,
    ReadSources,
    PosterClick,
    // A downloaded campaign installed from its 1 GiB zip, and the same zip
    // extracted by bsdtar into the same disk.
    InstallZip,
    ExtractZip,
    // The same starts of another build's Quorvane, when one is compared.
    OtherEmpty,
    OtherSmall,
    OtherLarge,
    KindCount
};

enum Figure {
    LoadSmall,
    LoadLarge,
    StartUp,
    LaunchEnd,
    KeyRepeat,
    SourcesLoad,
    Poster,
    Install,
    OtherLoadSmall,
    OtherLoadLarge,
    FigureCount
};

// The programs measured, and the folders they run in.
struct Setup
{
    QString quorvane, other, bareForm, readFiles, readSources;
    QString empty, small, large, launch;
    QString launcherFilesAlone, realGame, sourceReads;
    QList<SourceRead> reads;
    QString poster;
    QString install, archive, extracted;
};

// An add-on whose campaign "Bench Poster" has a 4096 x 4096 DXT5 poster with
// its 13 mipmaps (21 MiB), each of varied bytes.
void writePosterAddon(const QString &game)
{
    VtfTexture texture;
    texture.width = 4096;
    texture.height = 4096;
    texture.format = VtfFormat::DXT5;
    texture.mipCount = 13;
    quint32 state = 12345;
    const auto blocks = [&state](int side) {
        QByteArray image(vtfImageBytes(VtfFormat::DXT5, side, side), Qt::Uninitialized);
        for (char &byte : image) {
            state = state * 1103515245 + 12345;
            byte = char(state >> 24);
        }
        // Opaque, as a poster is: each block's two alpha values 255.
        for (qsizetype block = 0; block < image.size(); block += 16)
            image[block] = image[block + 1] = char(0xff);
        return image;
    };
    texture.image = blocks(4096);
    for (int level = 1; level < texture.mipCount; ++level)
        texture.smallerMipmaps.append(blocks(4096 >> level));
    const QByteArray mission = "\"mission\" { \"Name\" \"BenchPoster\" \"Version\" \"1\" "
                               "\"DisplayTitle\" \"Bench Poster\" "
                               "\"poster\" { \"posterImage\" \"bench/poster\" } "
                               "\"modes\" { \"coop\" { \"1\" { \"Map\" \"bp_one\" } "
                               "\"2\" { \"Map\" \"bp_two\" } } } }\n";
    QDir().mkpath(game + QStringLiteral("/left4dead/addons"));
    writeFile(
            game + QStringLiteral("/left4dead/addons/bench_poster.vpk"),
            vpkPack({{QStringLiteral("missions/bench.txt"), mission},
                     {QStringLiteral("materials/vgui/bench/poster.vtf"), vtfFileBytes(texture)}}));
}

// Writes an add-on of about `size` bytes: a campaign "Bench Install N" and a
// map of filler, pseudo-random bytes or, when `text`, words that deflate
// shrinks about threefold.
void writeInstallAddon(const QString &path, int n, qint64 size, bool text)
{
    static const char *const words[] = {"survivor ", "horde ",  "saferoom ", "tank ",
                                        "witch ",    "rescue ", "chapter ",  "finale "};
    QByteArray filler(size, Qt::Uninitialized);
    quint32 state = 2463534242u + quint32(n);
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (qsizetype at = 0; at < filler.size();) {
        const quint32 value = next();
        if (text) {
            const char *word = words[value % 8];
            for (; *word && at < filler.size(); ++word)
                filler[at++] = *word;
        } else {
            for (int byte = 0; byte < 4 && at < filler.size(); ++byte)
                filler[at++] = char(value >> (8 * byte));
        }
    }
    const QByteArray number = QByteArray::number(n);
    const QByteArray mission = "\"mission\" { \"Name\" \"BenchInstall" + number
            + "\" \"Version\" \"1\" \"DisplayTitle\" \"Bench Install " + number
            + "\" \"modes\" { \"coop\" { \"1\" { \"Map\" \"bi" + number + "_one\" } } } }\n";
    // Laid out as Valve's tool lays out an add-on's folder: its first file,
    // addoninfo.txt, puts the texts' data first, the mission file with them.
    writeFile(path,
              vpkPack({{QStringLiteral("addoninfo.txt"),
                        "\"AddonInfo\" { addonTitle \"Bench Install " + number + "\" }\n"},
                       {QStringLiteral("missions/benchinstall%1.txt").arg(n), mission},
                       {QStringLiteral("maps/bi%1_one.bsp").arg(n), filler}}));
}

// The zip a player downloads, 1 GiB: a pack stored and a pack deflated, made
// by Info-ZIP's zip.
void writeInstallArchive(const QString &archive)
{
    std::fputs("bench: writing the 1 GiB zip to install\n", stderr);
    const QString folder = QFileInfo(archive).absolutePath() + QStringLiteral("/install-packs");
    QDir().mkpath(folder);
    inChild([&folder] {
        writeInstallAddon(folder + QStringLiteral("/bench_stored.vpk"), 1, qint64(512) << 20,
                          false);
        writeInstallAddon(folder + QStringLiteral("/bench_deflated.vpk"), 2, qint64(512) << 20,
                          true);
    });
    for (const auto &[level, pack] :
         {std::pair {"-0", "bench_stored.vpk"}, std::pair {"-6", "bench_deflated.vpk"}}) {
        QProcess zip;
        zip.setWorkingDirectory(folder);
        zip.start(QStringLiteral("zip"),
                  {QStringLiteral("-q"), QString::fromLatin1(level), archive,
                   QString::fromLatin1(pack)});
        if (!zip.waitForFinished(-1) || zip.exitStatus() != QProcess::NormalExit
            || zip.exitCode() != 0)
            fail(QStringLiteral("zip failed: %1").arg(QString::fromLocal8Bit(zip.readAll())));
    }
    QDir(folder).removeRecursively();
}

// Every sample of every kind, and each figure's ratios round by round.
struct Measurements
{
    int rounds = 0;
    bool withOther = false;
    QMap<int, QList<long long>> times;
    QMap<int, QList<long long>> memory;
    QMap<int, long long> campaigns;
    QList<double> figures[FigureCount];
};

Setup makeSetup(const QString &work, const QString &binaries, const QString &other)
{
    Setup setup {binaries + QStringLiteral("/bench_quorvane"),
                 other,
                 binaries + QStringLiteral("/bench_bareform"),
                 binaries + QStringLiteral("/bench_readfiles"),
                 binaries + QStringLiteral("/bench_readsources"),
                 makeGameFolder(work + QStringLiteral("/empty")),
                 makeGameFolder(work + QStringLiteral("/small")),
                 makeGameFolder(work + QStringLiteral("/large")),
                 makeGameFolder(work + QStringLiteral("/launch")),
                 makeGameFolder(work + QStringLiteral("/launcher-files-alone")),
                 makeGameFolder(work + QStringLiteral("/real-game")),
                 work + QStringLiteral("/real-game-reads.txt"),
                 {},
                 makeGameFolder(work + QStringLiteral("/poster")),
                 makeGameFolder(work + QStringLiteral("/install")),
                 work + QStringLiteral("/bench-install.zip"),
                 work + QStringLiteral("/extracted")};
    writeFile(setup.install + QStringLiteral("/left4dead/maps/empty.launcher"), {});
    writeInstallArchive(setup.archive);
    writeCatalogue(setup.launcherFilesAlone + QStringLiteral("/left4dead/maps"), 200);
    // In a child, as its 21 MiB would count in every child's peak memory.
    inChild([&setup] { writePosterAddon(setup.poster); });
    inChild([&setup] {
        writeFile(setup.sourceReads, sourceReadsText(writeRealGame(setup.realGame, 200)));
    });
    QFile reads(setup.sourceReads);
    if (!reads.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(setup.sourceReads));
    setup.reads = parseSourceReads(reads.readAll());
    // No campaign and no message box: one launcher file that is empty.
    writeFile(setup.empty + QStringLiteral("/left4dead/maps/empty.launcher"), {});
    writeCatalogue(setup.small + QStringLiteral("/left4dead/maps"), 1000);
    writeCatalogue(setup.large + QStringLiteral("/left4dead/maps"), 10000);
    writeFile(setup.launch + QStringLiteral("/left4dead/maps/bench.launcher"),
              "Bench Run\ncooperative\nBench\n\n\nThe Only Chapter\nbench01\n");
    return setup;
}

// One run of `kind`, its time in nanoseconds as that kind counts it.
std::pair<Run, long long> runKind(const Setup &setup, int kind)
{
    const auto maps = [](const QString &game) { return game + QStringLiteral("/left4dead/maps"); };
    const auto start = [&](const QString &program, const QString &game) {
        warm(maps(game));
        Run run = spawn(program, {QStringLiteral("start")}, game, "shown");
        return std::pair {run, run.values.value(0) - run.startNs};
    };
    const auto read = [&](const QString &game) {
        warm(maps(game));
        Run run = spawn(setup.readFiles, {maps(game)}, game, "read");
        return std::pair {run, run.values.value(0)};
    };
    const auto pressLaunch = [&](const QString &mode) {
        const QString record = setup.launch + QStringLiteral("/left4dead-arguments.txt");
        QFile::remove(record);
        Run run = spawn(setup.quorvane, {mode}, setup.launch, "press");
        // The stub game ends on its own; wait for its record before going on.
        for (int waited = 0; !QFileInfo::exists(record); ++waited) {
            if (waited > 5000)
                fail(QStringLiteral("%1: the stub game left no record").arg(mode));
            QThread::msleep(1);
        }
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)
            || QString::fromUtf8(file.readAll())
                    != expectedGameArguments("normal", "coop", "bench01").join(u'\n') + u'\n')
            fail(QStringLiteral("%1: the stub game got other arguments").arg(mode));
        return std::pair {run, run.endNs - run.values.value(0)};
    };

    switch (kind) {
    case LauncherFilesAlone:
        return start(setup.quorvane, setup.launcherFilesAlone);
    case RealGame:
        warm(setup.reads);
        return start(setup.quorvane, setup.realGame);
    case ReadSources: {
        warm(setup.reads);
        Run run = spawn(setup.readSources, {setup.sourceReads}, setup.realGame, "read");
        return std::pair {run, run.values.value(0)};
    }
    case Empty:
        return start(setup.quorvane, setup.empty);
    case EmptyInside: {
        const Run run = start(setup.quorvane, setup.empty).first;
        return {run, run.values.value(2)};
    }
    case Small:
        return start(setup.quorvane, setup.small);
    case Large:
        return start(setup.quorvane, setup.large);
    case OtherEmpty:
        return start(setup.other, setup.empty);
    case OtherSmall:
        return start(setup.other, setup.small);
    case OtherLarge:
        return start(setup.other, setup.large);
    case ReadSmall:
        return read(setup.small);
    case ReadLarge:
        return read(setup.large);
    case Bare: {
        Run run = spawn(setup.bareForm, {}, setup.empty, "shown");
        return {run, run.values.value(2)};
    }
    case Launch:
        return pressLaunch(QStringLiteral("launch"));
    case KeysPanel:
    case KeysTree: {
        // Time per row change.
        Run run = spawn(setup.quorvane,
                        {kind == KeysPanel ? QStringLiteral("keys") : QStringLiteral("keys-tree")},
                        setup.large, "keys");
        return {run, run.values.value(0) / std::max(1LL, run.values.value(1))};
    }
    case InstallZip:
    case ExtractZip: {
        // Each starts from a game without the add-ons, their old files'
        // writing done, and the archive in the page cache.
        QDir(setup.install + QStringLiteral("/left4dead/addons")).removeRecursively();
        QDir(setup.extracted).removeRecursively();
        QDir().mkpath(setup.extracted);
        sync();
        warmFile(setup.archive);
        if (kind == ExtractZip) {
            Run run = spawn(QStringLiteral("/usr/bin/bsdtar"),
                            {QStringLiteral("-x"), QStringLiteral("-f"), setup.archive,
                             QStringLiteral("-C"), setup.extracted},
                            setup.extracted, nullptr);
            return {run, run.endNs - run.startNs};
        }
        Run run = spawn(setup.quorvane, {QStringLiteral("install"), setup.archive}, setup.install,
                        "install");
        if (run.values.value(1) != 2)
            fail(QStringLiteral("the install left %1 add-ons, not 2").arg(run.values.value(1)));
        return {run, run.values.value(0)};
    }
    case PosterClick: {
        Run run = spawn(setup.quorvane, {QStringLiteral("poster")}, setup.poster, "poster");
        if (run.values.value(1) != 375)
            fail(QStringLiteral("the poster was shown %1 wide, not 375").arg(run.values.value(1)));
        return {run, run.values.value(0)};
    }
    default:
        return pressLaunch(QStringLiteral("forkexec"));
    }
}

// Each figure compares runs made right after one another, so that the
// machine's slower and faster spells fall on both of its sides alike: a
// figure is the median of its ratios round by round. Round 0 warms binaries
// and caches and is not counted; each round starts at another group and
// another kind within each group.
Measurements measure(const Setup &setup, int rounds)
{
    QList<QList<int>> groups = {{Empty, Small, ReadSmall},
                                {Empty, Large, ReadLarge},
                                {EmptyInside, Bare},
                                {Launch, ForkExec},
                                {KeysPanel, KeysTree},
                                {LauncherFilesAlone, RealGame, ReadSources},
                                {PosterClick},
                                {InstallZip, ExtractZip}};
    if (!setup.other.isEmpty()) {
        groups.append({Empty, Small, OtherEmpty, OtherSmall});
        groups.append({Empty, Large, OtherEmpty, OtherLarge});
    }
    Measurements m;
    m.rounds = rounds;
    m.withOther = !setup.other.isEmpty();
    for (int round = 0; round <= rounds; ++round) {
        std::fprintf(stderr, "\rround %d of %d", round, rounds);
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const qsizetype figure = (g + round) % groups.size();
            // Ten thousand row changes take seconds and vary little, and so
            // do installs of 1 GiB: P5 and P9 are measured in every fifth
            // round and the last, not in round 0.
            if ((figure == KeyRepeat || figure == Install)
                && (round == 0 || (round % 5 != 0 && round != rounds)))
                continue;
            const QList<int> &group = groups[figure];
            QMap<int, double> now;
            for (qsizetype step = 0; step < group.size(); ++step) {
                const int kind = group[(step + round) % group.size()];
                const auto [run, time] = runKind(setup, kind);
                now[kind] = double(time);
                if (round == 0)
                    continue;
                m.times[kind].append(time);
                m.memory[kind].append(run.maxRssKiB);
                m.campaigns[kind] = run.values.value(1);
            }
            if (round == 0)
                continue;
            double ratio = 0;
            switch (figure) {
            case LoadSmall:
                ratio = (now[Small] - now[Empty]) / now[ReadSmall];
                break;
            case LoadLarge:
                ratio = (now[Large] - now[Empty]) / now[ReadLarge];
                break;
            case StartUp:
                ratio = now[EmptyInside] / now[Bare];
                break;
            case LaunchEnd:
                ratio = now[Launch] / now[ForkExec];
                break;
            case KeyRepeat:
                // Not a ratio: the time per row change, in milliseconds.
                ratio = now[KeysPanel] / 1e6;
                break;
            case SourcesLoad:
                ratio = (now[RealGame] - now[LauncherFilesAlone]) / now[ReadSources];
                break;
            case Poster:
                // Not a ratio: the click's time, in milliseconds.
                ratio = now[PosterClick] / 1e6;
                break;
            case Install:
                ratio = now[InstallZip] / now[ExtractZip];
                break;
            case OtherLoadSmall:
                ratio = (now[OtherSmall] - now[OtherEmpty]) / (now[Small] - now[Empty]);
                break;
            default:
                ratio = (now[OtherLarge] - now[OtherEmpty]) / (now[Large] - now[Empty]);
            }
            m.figures[figure].append(ratio);
        }
    }
    std::fputs("\n", stderr);
    return m;
}

// The CPU time of a window left alone for idleSeconds, shown and active,
// without a controller and with one of SDL's virtual controllers attached:
// one run each, after the rounds, as a minute's figure varies little.
constexpr int idleSeconds = 60;
struct Idle
{
    Run without, with;
};

Idle measureIdle(const Setup &setup)
{
    std::fputs("idle: a minute without a controller, a minute with one\n", stderr);
    const QString seconds = QString::number(idleSeconds);
    Idle idle {spawn(setup.quorvane, {QStringLiteral("idle"), seconds}, setup.launch, "idle"),
               spawn(setup.quorvane, {QStringLiteral("idle-pad"), seconds}, setup.launch, "idle")};
    if (idle.without.values.value(1) != 0 || idle.with.values.value(1) != 1)
        fail(QStringLiteral("the idle runs had %1 and %2 controllers attached, not 0 and 1")
                     .arg(idle.without.values.value(1))
                     .arg(idle.with.values.value(1)));
    return idle;
}

// Every sample to standard error, for a look at the spread behind the
// medians; the table of medians to standard output.
void report(const Measurements &m, const Idle &idle)
{
    static const char *const kindNames[]
            = {"start-empty", "start-inside", "start-1000",  "start-10000",  "read-1000",
               "read-10000",  "bare-form",    "launch",      "fork-exec",    "keys",
               "keys-tree",   "start-200",    "start-game",  "read-sources", "poster",
               "install",     "bsdtar-x",     "other-empty", "other-1000",   "other-10000"};
    for (int kind = 0; kind < KindCount; ++kind) {
        if (m.times.value(kind).isEmpty())
            continue;
        std::fprintf(stderr, "%-12s ms:", kindNames[kind]);
        for (long long time : m.times.value(kind))
            std::fprintf(stderr, " %.2f", double(time) / 1e6);
        std::fputs("\n", stderr);
    }

    const auto t = [&](int kind) { return median(m.times.value(kind)); };
    const auto mem = [&](int kind) { return median(m.memory.value(kind)); };
    const auto row
            = [](const QString &figure, const QString &quorvane, const QString &reference,
                 double result, const QString &shown, double target, const QString &targetText) {
                  std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(figure),
                              qPrintable(quorvane), qPrintable(reference), qPrintable(shown),
                              qPrintable(targetText), result <= target ? "met" : "MISSED");
              };
    const auto ratio = [](double value) { return QString::number(value, 'f', 2) + u'x'; };
    const auto load = [&](int kind, int empty, const QString &less = QStringLiteral("start-up")) {
        return QStringLiteral("%1 (%2 - %3 %4)")
                .arg(milliseconds(t(kind) - t(empty)), milliseconds(t(kind)),
                     milliseconds(t(empty)), less);
    };

    std::printf(
            "| Figure | Quorvane | Reference | Result | Target | |\n|---|---|---|---|---|---|\n");
    for (const auto &[figure, kind, read, size] :
         {std::tuple {LoadSmall, Small, ReadSmall, QStringLiteral("1,000")},
          std::tuple {LoadLarge, Large, ReadLarge, QStringLiteral("10,000")}}) {
        const double result = median(m.figures[figure]);
        row(QStringLiteral("P1 loading %1 launcher files (%2 campaigns shown)")
                    .arg(size)
                    .arg(m.campaigns.value(kind)),
            load(kind, Empty), milliseconds(t(read)) + QStringLiteral(" (QFile listing and reads)"),
            result, ratio(result), 1.3, QStringLiteral("<= 1.30x"));
    }
    const double startUp = median(m.figures[StartUp]);
    row(QStringLiteral("P2 start-up to window shown, game found, no campaign"),
        milliseconds(t(EmptyInside)), milliseconds(t(Bare)) + QStringLiteral(" (bare form)"),
        startUp, ratio(startUp), 1.10, QStringLiteral("<= 1.10x"));
    const double launchRatio = median(m.figures[LaunchEnd]);
    row(QStringLiteral("P3 press of Launch to Quorvane's end"), milliseconds(t(Launch)),
        milliseconds(t(ForkExec)) + QStringLiteral(" (fork and exec)"), launchRatio,
        ratio(launchRatio), 1.2, QStringLiteral("<= 1.20x"));
    const long long extra = mem(Large) - mem(Bare);
    row(QStringLiteral("P4 peak memory, 10,000 launcher files"), mebibytes(mem(Large)),
        mebibytes(mem(Bare)) + QStringLiteral(" (bare form)"), double(extra) / 1024.0,
        u'+' + mebibytes(extra), 30.0, QStringLiteral("<= +30 MiB"));
    const double perRow = median(m.figures[KeyRepeat]);
    row(QStringLiteral("P5 key repeat: a row change, Down held over 10,000 launcher files' rows "
                       "(%1 changes)")
                .arg(m.campaigns.value(KeysPanel)),
        milliseconds(t(KeysPanel)),
        milliseconds(t(KeysTree)) + QStringLiteral(" (the tree alone, no panel)"), perRow,
        milliseconds((long long)(perRow * 1e6)), 1000.0 / 60,
        QStringLiteral("<= 16.7 ms (key repeat at 60/s)"));
    const double sources = median(m.figures[SourcesLoad]);
    row(QStringLiteral("P6 loading a game's packs and mission files (%1 campaigns shown, %2 of "
                       "them from launcher files)")
                .arg(m.campaigns.value(RealGame))
                .arg(m.campaigns.value(LauncherFilesAlone)),
        load(RealGame, LauncherFilesAlone, QStringLiteral("with the launcher files alone")),
        milliseconds(t(ReadSources))
                + QStringLiteral(" (QFile reads of directories and mission "
                                 "files)"),
        sources, ratio(sources), 1.5, QStringLiteral("<= 1.50x"));
    const long long sourcesExtra = mem(RealGame) - mem(LauncherFilesAlone);
    row(QStringLiteral("P7 peak memory, a game's packs and mission files"),
        mebibytes(mem(RealGame)),
        mebibytes(mem(LauncherFilesAlone)) + QStringLiteral(" (its launcher files alone)"),
        double(sourcesExtra) / 1024.0, u'+' + mebibytes(sourcesExtra), 10.0,
        QStringLiteral("<= +10 MiB"));
    const double poster = median(m.figures[Poster]);
    row(QStringLiteral("P8 poster: a click on an add-on's campaign row to its 4096 x 4096 DXT5 "
                       "poster painted, fitted to 375 x 500"),
        milliseconds(t(PosterClick)), QStringLiteral("none (a time)"), poster,
        milliseconds((long long)(poster * 1e6)), 150.0, QStringLiteral("<= 150 ms"));
    const double install = median(m.figures[Install]);
    row(QStringLiteral("P9 installing a 1 GiB zip (two add-ons, one stored, one deflated) into the "
                       "game"),
        milliseconds(t(InstallZip)),
        milliseconds(t(ExtractZip)) + QStringLiteral(" (bsdtar -x into the same disk)"), install,
        ratio(install), 1.3, QStringLiteral("<= 1.30x"));
    const long long installExtra = mem(InstallZip) - mem(Empty);
    row(QStringLiteral("P10 peak memory of that install"), mebibytes(mem(InstallZip)),
        mebibytes(mem(Empty)) + QStringLiteral(" (the idle window)"), double(installExtra) / 1024.0,
        u'+' + mebibytes(installExtra), 32.0, QStringLiteral("<= +32 MiB"));
    for (const auto &[run, what] :
         {std::pair {&idle.without, QStringLiteral("no controller")},
          std::pair {&idle.with, QStringLiteral("a controller attached, untouched")}}) {
        const double share = double(run->values.value(0)) / (idleSeconds * 1e9) * 100;
        const long long interval = run->values.value(2);
        row(QStringLiteral("P11 idle CPU time over %1 s, window shown and active, %2 (%3)")
                    .arg(idleSeconds)
                    .arg(what,
                         interval > 0 ? QStringLiteral("read every %1 ms").arg(interval)
                                      : QStringLiteral("no controller's device node: SDL not "
                                                       "loaded, its folders watched")),
            milliseconds(run->values.value(0)), QStringLiteral("none (a share of one core)"), share,
            QString::number(share, 'f', 3) + QStringLiteral(" %"), 0.1,
            QStringLiteral("<= 0.1 % of one core"));
    }
    std::printf("\nResults: medians over %d rounds of the ratio within a round; times and"
                " memory: medians of each side; P5 and P9 over %lld of the rounds, P5 each the"
                " mean of its row changes. Start-up without a campaign peaks at %s.\n",
                m.rounds, (long long)m.figures[KeyRepeat].size(),
                qPrintable(mebibytes(mem(Empty))));

    if (!m.withOther)
        return;
    std::printf("\n| The other build against this one | This build | Other build | Other / this "
                "|\n|---|---|---|---|\n");
    for (const auto &[figure, kind, otherKind, size] :
         {std::tuple {OtherLoadSmall, Small, OtherSmall, QStringLiteral("1,000")},
          std::tuple {OtherLoadLarge, Large, OtherLarge, QStringLiteral("10,000")}})
        std::printf("| P1 loading %s launcher files | %s | %s | %s |\n", qPrintable(size),
                    qPrintable(load(kind, Empty)), qPrintable(load(otherKind, OtherEmpty)),
                    qPrintable(ratio(median(m.figures[figure]))));
    const long long otherExtra = mem(OtherLarge) - mem(Bare);
    std::printf("| P4 peak memory, 10,000 launcher files | +%s | +%s | %s |\n",
                qPrintable(mebibytes(extra)), qPrintable(mebibytes(otherExtra)),
                qPrintable(ratio(double(otherExtra) / double(extra))));
}

} // namespace

// bench_runner [ROUNDS [OTHER_BENCH_QUORVANE]]
int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 25;
    if (rounds < 1 || argc > 3)
        fail(QStringLiteral("usage: bench_runner [ROUNDS [OTHER_BENCH_QUORVANE]]"));
    const QString other
            = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    if (!other.isEmpty() && !QFileInfo(other).isExecutable())
        fail(QStringLiteral("%1 is not a program").arg(other));
    QTemporaryDir work;
    const Setup setup = makeSetup(work.path(),
                                  QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath(), other);
    const Measurements measurements = measure(setup, rounds);
    report(measurements, measureIdle(setup));
    return 0;
}
