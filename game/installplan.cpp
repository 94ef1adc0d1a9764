// SPDX-License-Identifier: MIT
#include "installplan.h"

#include "catalogue/launcherformat.h"
#include "catalogue/missionfile.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>

namespace {

// The segments of a safe path, without empty and "." ones.
QStringList segmentsOf(QStringView path)
{
    // Both slash kinds split, so "maps\a.bsp", "maps//a.bsp" and "./maps/a.bsp" all give the
    // segments maps and a.bsp. A ".." is kept here, for nameFault to refuse.
    QStringList segments = path.toString().replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    segments.removeAll(QStringLiteral("."));
    return segments;
}

// Windows reserves a device name whatever ending follows it, so just the part before the first dot
// counts: "nul.tar.gz" is a device, "null.txt" is not. Without a dot the whole segment is
// compared.
bool isDeviceName(QStringView segment)
{
    const QStringView stem = segment.left(segment.indexOf(u'.')).trimmed();
    for (const QStringView device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    // COM1 to COM9 and LPT1 to LPT9; Windows takes the superscript digits too.
    const bool numbered = stem.size() == 4
            && (stem.first(3).compare(u"COM", Qt::CaseInsensitive) == 0
                || stem.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0);
    // The null QChar keeps at(3) from being reached on a stem of another length. "COM1.txt" has
    // the stem COM1 and the digit 1, so it matches; "COM10" is five long and does not.
    const QChar digit = numbered ? stem.at(3) : QChar();
    return numbered
            && ((digit >= u'1' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2'
                || digit == u'\u00b3');
}

bool hasSuffix(QStringView name, QStringView suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// The one folder that holds every file of the offer, or empty.
QString topFolder(const QList<OfferedEntry> &entries, const QList<QStringList> &paths)
{
    // Keeps the spelling of the first entry that is not a folder; later ones need only match it
    // with letter case ignored. A single file outside any folder means there is no top folder.
    QString top;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QStringList &segments = paths.at(i);
        if (entries.at(i).kind == OfferedKind::Folder)
            continue;
        if (segments.size() < 2)
            return {};
        if (top.isEmpty())
            top = segments.first();
        else if (top.compare(segments.first(), Qt::CaseInsensitive) != 0)
            return {};
    }
    return top;
}

// True only for paths strictly below `root`: the root itself does not match. Callers rely on this
// to read segments.at(root.size()) without a further check. An empty root matches every path that
// has a segment.
bool startsWith(const QStringList &segments, const QStringList &root)
{
    if (segments.size() <= root.size())
        return false;
    for (qsizetype i = 0; i < root.size(); ++i) {
        if (segments.at(i).compare(root.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The folder of the offer that is loose game content: the first of its root,
// left4dead, its one top folder and left4dead in that which holds a .bsp
// directly in maps/. Nothing when none does.
std::optional<QStringList> contentRoot(const QList<OfferedEntry> &entries,
                                       const QList<QStringList> &paths)
{
    // The order decides when several would match. For "MyMap/left4dead/maps/a.bsp" the first three
    // candidates fail on the segment count, and {MyMap, left4dead} fits: 4 segments are 2 + 2, and
    // the one at index 2 is maps.
    QList<QStringList> candidates = {{}, {QStringLiteral("left4dead")}};
    if (const QString top = topFolder(entries, paths); !top.isEmpty())
        candidates += {{top}, {top, QStringLiteral("left4dead")}};
    for (const QStringList &root : std::as_const(candidates)) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QStringList &segments = paths.at(i);
            if (entries.at(i).kind == OfferedKind::File && segments.size() == root.size() + 2
                && startsWith(segments, root)
                && segments.at(root.size()).compare(u"maps", Qt::CaseInsensitive) == 0
                && hasSuffix(segments.last(), u".bsp"))
                return root;
        }
    }
    // Not the same as an empty list, which means that the offer's own root is the content.
    return std::nullopt;
}

bool isContentFolder(QStringView name)
{
    return std::any_of(std::begin(contentFolderNames), std::end(contentFolderNames),
                       [name](const char16_t *folder) {
                           return name.compare(QStringView(folder), Qt::CaseInsensitive) == 0;
                       });
}

// A pack in parts: "<stem>_dir.vpk" gives <stem>, "<stem>_NNN.vpk" too.
QString packStem(QStringView name, bool *numbered)
{
    // Takes off ".vpk", so the caller must have checked the suffix before.
    const QStringView base = name.chopped(4);
    // The last underscore splits the name, so a stem may hold others: "My_Map_001.vpk" gives the
    // part 001 and the stem my_map. With no underscore, or nothing before it, there is no stem and
    // `numbered` keeps the caller's value.
    const qsizetype underscore = base.lastIndexOf(u'_');
    if (underscore <= 0)
        return {};
    const QStringView part = base.sliced(underscore + 1);
    *numbered = part.size() == 3 && std::all_of(part.begin(), part.end(), [](QChar c) {
                    return c >= u'0' && c <= u'9';
                });
    // A pack such as "map_v2.vpk" is whole in itself: it gets no stem, and numbered parts can't be
    // joined to it.
    if (!*numbered && part.compare(u"dir", Qt::CaseInsensitive) != 0)
        return {};
    return base.first(underscore).toString().toCaseFolded();
}

// The campaign of a launcher file's text, read as the launcher reads it.
std::optional<LauncherCampaign> launcherCampaign(const EntryContents &contents)
{
    // QBuffer needs a byte array it may write to, and `contents` is const. The copy must outlive
    // the buffer, which only points at it.
    QByteArray text = contents.text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    LauncherReading reading = readLauncher(buffer);
    if (auto *campaign = std::get_if<LauncherCampaign>(&reading))
        return std::move(*campaign);
    return std::nullopt;
}

// The shown title of the first readable mission file or launcher file of
// loose content, in entry order; empty when there is none.
QString looseTitle(const QList<qsizetype> &missions, const QList<qsizetype> &launchers,
                   const QHash<qsizetype, EntryContents> &contents)
{
    // Mission files go first: a launcher file gives the title only when no mission file can be
    // read. An entry without contents is read as a default EntryContents.
    for (const qsizetype entry : missions) {
        const MissionReading reading = readMission(contents.value(entry).text);
        if (const auto *mission = std::get_if<Mission>(&reading))
            return missionTitle(*mission, {});
    }
    for (const qsizetype entry : launchers) {
        if (const std::optional<LauncherCampaign> campaign
            = launcherCampaign(contents.value(entry)))
            return campaign->name;
    }
    return {};
}

QString joined(const QStringList &segments)
{
    return segments.join(u'/');
}

} // namespace

// Gives the first fault found, so the order of the checks decides what the user is told. None also
// promises at least one segment, which planInstall and entriesToRead need before they call last()
// on the segments.
NameFault nameFault(QStringView path)
{
    if (std::any_of(path.begin(), path.end(), [](QChar c) { return c < u' ' || c == u'\x7f'; }))
        return NameFault::ControlCharacter;
    // Looked for in the raw path, as segmentsOf drops empty segments and with them the leading
    // slash.
    if (path.startsWith(u'/') || path.startsWith(u'\\'))
        return NameFault::Rooted;
    // Comes before the colon check, which would otherwise claim these too: "C:\a.vpk" and
    // "C:a.vpk" are drives, "a.vpk:b" is a colon.
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter())
        return NameFault::Drive;
    if (path.contains(u':'))
        return NameFault::Colon;
    const QStringList segments = segmentsOf(path);
    // Reached by an empty path and by one made of "." segments alone, such as "./.".
    if (segments.isEmpty())
        return NameFault::Empty;
    for (const QString &segment : segments) {
        if (segment == u"..")
            return NameFault::ParentFolder;
        if (isDeviceName(segment))
            return NameFault::DeviceName;
        // Windows drops dots and spaces at the end of a name, so "a.vpk." would land on "a.vpk"
        // although the two compare as different here.
        if (segment.endsWith(u'.') || segment.endsWith(u' '))
            return NameFault::TrailingDotOrSpace;
    }
    return NameFault::None;
}

qint64 PlannedCampaign::size() const
{
    qint64 total = 0;
    for (const PlannedFile &file : files)
        total += file.size;
    return total;
}

// Counts planned files only, by the sizes the offer states; what is left out adds nothing.
qint64 InstallPlan::size() const
{
    qint64 total = 0;
    for (const PlannedCampaign &campaign : campaigns)
        total += campaign.size();
    return total;
}

// Picks the entries whose contents planInstall looks up by index. Both find the root with
// contentRoot, so they agree on which files are loose content. The indexes come out ascending, as
// OfferReader::read wants them.
QList<qsizetype> entriesToRead(const QList<OfferedEntry> &entries)
{
    QList<QStringList> paths;
    paths.reserve(entries.size());
    for (const OfferedEntry &entry : entries)
        paths.append(segmentsOf(entry.path));
    const std::optional<QStringList> root = contentRoot(entries, paths);
    QList<qsizetype> wanted;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QStringList &segments = paths.at(i);
        if (entries.at(i).kind != OfferedKind::File
            || nameFault(entries.at(i).path) != NameFault::None)
            continue;
        const QString &name = segments.last();
        // The segment count limits this to files directly in the root; the test of `root` must
        // stay first, as the rest dereferences it.
        const bool inRoot
                = root && segments.size() == root->size() + 1 && startsWith(segments, *root);
        const bool inMissions = root && segments.size() == root->size() + 2
                && startsWith(segments, *root)
                && segments.at(root->size()).compare(u"missions", Qt::CaseInsensitive) == 0;
        // Packs are wanted wherever they lie, even when the offer has no content root. Launcher
        // and mission files count only at the places where planInstall looks for them.
        if (hasSuffix(name, u".vpk") || (inRoot && hasSuffix(name, u".launcher"))
            || (inMissions && hasSuffix(name, u".txt")))
            wanted.append(i);
    }
    return wanted;
}

// Works in passes: the loop sorts every entry into an add-on, loose content, a numbered pack to
// place later or the left-out list. Then launcher pictures are taken back from that list, numbered
// packs join their add-ons, and the loose content gets its title and goes in front.
InstallPlan planInstall(const QList<OfferedEntry> &entries,
                        const QHash<qsizetype, EntryContents> &contents)
{
    InstallPlan plan;
    // Stops before any path is split, so this plan has no campaigns and lists nothing as left out.
    if (entries.size() > installEntriesLimit) {
        plan.tooLarge = true;
        return plan;
    }
    QList<QStringList> paths;
    paths.reserve(entries.size());
    for (const OfferedEntry &entry : entries)
        paths.append(segmentsOf(entry.path));
    const std::optional<QStringList> root = contentRoot(entries, paths);
    const QString left4dead = QStringLiteral("left4dead");

    // The packs in parts that are add-ons, by folder and stem.
    const auto partsKey = [&paths](qsizetype i, const QString &stem) {
        // The folder is part of the key, so parts join only a pack beside them: "Packs/My_dir.vpk"
        // and "packs/my_001.vpk" both give "packs/my". The stem is folded already by packStem.
        return joined(paths.at(i).mid(0, paths.at(i).size() - 1)).toCaseFolded() + u'/' + stem;
    };
    QHash<QString, qsizetype> addonOfParts; // key -> campaign index
    QSet<QString> names; // of the files kept, folded
    // Kept apart from `names`, as different paths in the offer can land on one target: "a/x.vpk"
    // and "b/X.vpk" both go to left4dead/addons/x.vpk, and the second is left out.
    QSet<QString> targets; // folded
    PlannedCampaign loose;
    loose.where = left4dead;
    QList<qsizetype> missions, launchers;
    QHash<QString, qsizetype> rootFiles; // folded path below the root -> entry
    QStringList pictures; // named by launcher files, relative to the root
    QString firstMap; // the name of the first map of loose content

    const auto leaveOut
            = [&plan](qsizetype i, LeftOutReason reason, NameFault fault = NameFault::None) {
                  plan.leftOut.append({i, reason, fault});
              };
    // Adds `file` to `campaign` unless its target is taken already.
    const auto planFile = [&](PlannedCampaign &campaign, qsizetype i, const QString &target) {
        if (targets.contains(target.toCaseFolded())) {
            leaveOut(i, LeftOutReason::SameNameTwice);
            return false;
        }
        targets.insert(target.toCaseFolded());
        campaign.files.append({i, target, entries.at(i).size});
        return true;
    };

    QList<qsizetype> numberedParts;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const OfferedEntry &entry = entries.at(i);
        if (entry.kind == OfferedKind::Folder)
            continue;
        if (entry.kind == OfferedKind::SymbolicLink || entry.kind == OfferedKind::HardLink) {
            leaveOut(i, LeftOutReason::Link);
            continue;
        }
        if (entry.kind == OfferedKind::Other) {
            leaveOut(i, LeftOutReason::NotAFile);
            continue;
        }
        // Must come before the segments are used: a path without a fault has a last segment, and
        // no ".." that could lead a target out of its folder.
        if (const NameFault fault = nameFault(entry.path); fault != NameFault::None) {
            leaveOut(i, LeftOutReason::UnsafeName, fault);
            continue;
        }
        const QStringList &segments = paths.at(i);
        const QString folded = joined(segments).toCaseFolded();
        if (names.contains(folded)) {
            leaveOut(i, LeftOutReason::SameNameTwice);
            continue;
        }
        // The name is taken before the entry is judged. After a "readme.txt" left out as no game
        // content, a "README.TXT" is reported as the same name twice.
        names.insert(folded);
        const QString &name = segments.last();

        // Tested before the content root, so a pack inside loose content becomes a campaign of its
        // own too. Its folders are dropped: only the file name goes into addons.
        if (hasSuffix(name, u".vpk")) {
            bool numbered = false;
            const QString stem = packStem(name, &numbered);
            // A copy of the game's own pack, as a whole game folder offered
            // holds it, is no add-on.
            if (stem == u"pak01") {
                // The stem is folded and without its ending, so "PAK01_dir.vpk" and
                // "pak01_003.vpk" both end here, in whatever folder they lie.
                leaveOut(i, LeftOutReason::GamePack);
                continue;
            }
            if (numbered) {
                numberedParts.append(i); // placed once every add-on is known
                continue;
            }
            const std::optional<QString> title = contents.value(i).addonTitle;
            if (!title) {
                leaveOut(i, LeftOutReason::NotAnAddon);
                continue;
            }
            PlannedCampaign addon;
            addon.title = *title;
            addon.where = QStringLiteral("left4dead/addons");
            if (planFile(addon, i, addon.where + u'/' + name)) {
                // The size before the append is the index this add-on is about to get. It stays
                // right only while nothing is put in front of it, so the loose campaign is
                // prepended after the numbered parts are placed.
                if (!stem.isEmpty())
                    addonOfParts.insert(partsKey(i, stem), plan.campaigns.size());
                plan.campaigns.append(addon);
            }
            continue;
        }

        if (!root || !startsWith(segments, *root)) {
            leaveOut(i, LeftOutReason::NotGameContent);
            continue;
        }
        const QStringList below = segments.mid(root->size());
        // Noted before the file is judged, so a picture can still be found after it was left out
        // as no game content.
        rootFiles.insert(joined(below).toCaseFolded(), i);
        if (below.size() == 1 && hasSuffix(name, u".launcher")) {
            launchers.append(i);
            if (planFile(loose, i, left4dead + QStringLiteral("/maps/") + name)) {
                const std::optional<LauncherCampaign> campaign
                        = launcherCampaign(contents.value(i));
                const QString picture = campaign ? campaign->pictureFile : QString();
                // This path comes from inside a file of the offer, not from an entry's name, so it
                // has to pass the same check before it becomes part of a target.
                if (!picture.isEmpty() && nameFault(picture) == NameFault::None)
                    pictures.append(joined(segmentsOf(picture)));
            }
            continue;
        }
        // Two segments at least, so a plain file called "maps" in the root is not taken for the
        // folder. Only the content folder's name is lowered; the rest of the path keeps its letter
        // case.
        if (below.size() >= 2 && isContentFolder(below.first())) {
            QStringList target = below;
            target.first() = target.first().toLower();
            if (target.first() == u"missions" && below.size() == 2 && hasSuffix(name, u".txt"))
                missions.append(i);
            if (firstMap.isEmpty() && target.first() == u"maps" && below.size() == 2
                && hasSuffix(name, u".bsp"))
                firstMap = name.chopped(4);
            planFile(loose, i, left4dead + u'/' + joined(target));
            continue;
        }
        leaveOut(i, LeftOutReason::NotGameContent);
    }

    // The pictures of launcher files, loose beside them, go into the maps
    // folder with them.
    for (const QString &picture : std::as_const(pictures)) {
        const auto found = rootFiles.constFind(picture.toCaseFolded());
        if (found == rootFiles.constEnd())
            continue;
        const qsizetype i = *found;
        const auto left = std::find_if(plan.leftOut.begin(), plan.leftOut.end(),
                                       [i](const LeftOutEntry &e) { return e.entry == i; });
        // Only a picture left out for its place is taken back. One in a content folder is planned
        // already and stays there, and one that two launcher files name is not planned twice. The
        // target is spelled as the launcher file spells it.
        if (left != plan.leftOut.end() && left->reason == LeftOutReason::NotGameContent) {
            plan.leftOut.erase(left);
            planFile(loose, i, left4dead + QStringLiteral("/maps/") + picture);
        }
    }

    // A second pass, as "map_001.vpk" may come before "map_dir.vpk" in the offer. A part whose
    // first pack was not kept is left out as well.
    for (const qsizetype i : std::as_const(numberedParts)) {
        bool numbered = false;
        const QString &name = paths.at(i).last();
        const auto addon = addonOfParts.constFind(partsKey(i, packStem(name, &numbered)));
        if (addon == addonOfParts.constEnd()) {
            leaveOut(i, LeftOutReason::NotAnAddon);
            continue;
        }
        // The reference stays valid through planFile, which adds to this campaign's files or to
        // the left-out list but never to the campaigns.
        PlannedCampaign &campaign = plan.campaigns[*addon];
        planFile(campaign, i, campaign.where + u'/' + name);
    }

    if (!loose.files.isEmpty()) {
        loose.title = looseTitle(missions, launchers, contents);
        // Loose files are planned only below a root, so `root` holds a value here. Content at the
        // offer's own root is named after its first map; with the root MyMap/left4dead the title
        // is "MyMap".
        if (loose.title.isEmpty())
            loose.title = root->isEmpty() ? firstMap : root->first();
        plan.campaigns.prepend(loose);
    }
    // The passes above append out of turn, so the offer's order is restored here.
    std::sort(plan.leftOut.begin(), plan.leftOut.end(),
              [](const LeftOutEntry &a, const LeftOutEntry &b) { return a.entry < b.entry; });
    // Unlike the limit on entries, this one leaves the plan filled in, so the flag has to be
    // looked at even when there are campaigns.
    plan.tooLarge = plan.size() > installBytesLimit;
    return plan;
}

QString leftOutText(const LeftOutEntry &leftOut)
{
    switch (leftOut.reason) {
    case LeftOutReason::UnsafeName:
        switch (leftOut.fault) {
        // Both leave the inner switch for the text after it, as neither has a fault of its own to
        // describe.
        case NameFault::None:
        case NameFault::Empty:
            break;
        case NameFault::ParentFolder:
            return QStringLiteral("its name climbs out of its folder (\"..\")");
        case NameFault::Rooted:
            return QStringLiteral("its name is an absolute path");
        case NameFault::Drive:
            return QStringLiteral("its name starts with a drive");
        case NameFault::Colon:
            return QStringLiteral("its name holds a colon");
        case NameFault::ControlCharacter:
            return QStringLiteral("its name holds a control character");
        case NameFault::DeviceName:
            return QStringLiteral("its name is a device of Windows");
        case NameFault::TrailingDotOrSpace:
            return QStringLiteral("a name in it ends in a dot or a space");
        }
        return QStringLiteral("it has no name");
    case LeftOutReason::Link:
        return QStringLiteral("a link");
    case LeftOutReason::NotAFile:
        return QStringLiteral("not a file");
    case LeftOutReason::NotAnAddon:
        return QStringLiteral("a pack without a campaign the game reads");
    case LeftOutReason::NotGameContent:
        return QStringLiteral("not game content");
    case LeftOutReason::GamePack:
        return QStringLiteral("the game's own pack");
    case LeftOutReason::SameNameTwice:
        // Leaves the switch for the last return, which also ends the function for a value outside
        // the enumeration. The reason covers two equal paths in the offer as well as two files
        // bound for one target.
        break;
    }
    return QStringLiteral("an earlier entry has its name, letter case ignored");
}
