// SPDX-License-Identifier: MIT
#include "offer.h"

#include "archiveoffer.h"

#include "catalogue/missionsources.h"
#include "formats/vpk.h"
#include "io/lettercase.h"
#include "io/regularfile.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// The most tree bytes of a pack read from a stream: an add-on's tree is a
// few KiB, and the memory of an install stays bounded.
constexpr qint64 streamedTreeBound = 16 << 20;
constexpr qint64 skipBlock = 256 << 10;

// The first title in `missions` (by path, letter case ignored) that the
// mission reader takes.
std::optional<QString> firstTitle(QList<std::pair<QString, QByteArray>> missions)
{
    std::sort(missions.begin(), missions.end(),
              [](const auto &a, const auto &b) { return namedBefore(a.first, b.first); });
    for (const auto &[path, bytes] : missions) {
        const MissionReading reading = readMission(bytes);
        if (const auto *mission = std::get_if<Mission>(&reading))
            return missionTitle(*mission, {});
    }
    return std::nullopt;
}

// Reads `count` bytes of `device`, or fewer where it ends.
QByteArray readExactly(QIODevice &device, qint64 count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        const QByteArray more = device.read(count - bytes.size());
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

// Reads past `count` bytes of `device`; whether they were there.
bool skip(QIODevice &device, qint64 count)
{
    while (count > 0) {
        const QByteArray passed = device.read(qMin(count, skipBlock));
        if (passed.isEmpty())
            return false;
        count -= passed.size();
    }
    return true;
}

std::optional<QString> packTitle(const QString &path)
{
    const MissionSource source = readAddonPack(path);
    for (const MissionFileReading &file : source.missions) {
        if (file.unreadable.isEmpty() && std::holds_alternative<Mission>(file.reading))
            return missionTitle(std::get<Mission>(file.reading), {});
    }
    return std::nullopt;
}

} // namespace

LocalOffer::LocalOffer(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        add(path, info.fileName());
        if (!info.isDir() || info.isSymLink())
            continue;
        const QDir::Filters all
                = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        // In name order, the same on every system.
        const QString folder = info.absoluteFilePath();
        QStringList below;
        for (QDirIterator it(folder, all, QDirIterator::Subdirectories);
             it.hasNext() && offered.size() + below.size() <= installEntriesLimit;)
            below.append(QDir(folder).relativeFilePath(it.next()));
        std::sort(below.begin(), below.end(), namedBefore);
        for (const QString &relative : std::as_const(below))
            add(folder + u'/' + relative, info.fileName() + u'/' + relative);
    }
}

void LocalOffer::add(const QString &path, const QString &name)
{
    const QFileInfo info(path);
    OfferedEntry entry;
    entry.path = name;
    entry.size = info.isFile() ? info.size() : 0;
    entry.kind = info.isSymLink() ? OfferedKind::SymbolicLink
            : info.isDir()        ? OfferedKind::Folder
            : info.isFile()       ? OfferedKind::File
                                  : OfferedKind::Other;
    offered.append(entry);
    files.append(path);
}

bool LocalOffer::read(const QList<qsizetype> &wanted, ReadCheck,
                      const std::function<bool(qsizetype entry, QIODevice &data)> &each)
{
    for (const qsizetype entry : wanted) {
        QFile file;
        const FileOpening opening = openRegularFile(file, files.at(entry));
        if (opening.kind != FileOpening::Opened) {
            failure = QStringLiteral("%1 cannot be read%2")
                              .arg(files.at(entry),
                                   opening.error.isEmpty() ? QString()
                                                           : QStringLiteral(": ") + opening.error);
            return false;
        }
        if (!each(entry, file))
            return true;
    }
    return true;
}

std::optional<QString> streamedAddonTitle(QIODevice &device, const QString &name)
{
    constexpr quint32 signature = 0x55AA1234;
    QByteArray head = readExactly(device, 28);
    if (head.size() < 12 || qFromLittleEndian<quint32>(head.constData()) != signature)
        return std::nullopt;
    const quint32 version = qFromLittleEndian<quint32>(head.constData() + 4);
    const qint64 treeSize = qFromLittleEndian<quint32>(head.constData() + 8);
    const qint64 treeEnd = (version == 2 ? 28 : 12) + treeSize;
    if (treeSize > streamedTreeBound)
        return std::nullopt;
    head += readExactly(device, treeEnd - head.size());
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    const VpkReadResult reading = readVpkDirectory(buffer, name, {QStringLiteral("missions")});
    if (!reading.ok())
        return std::nullopt;

    // The mission files' data, in the order of the stream.
    QList<const VpkEntry *> files;
    for (const VpkEntry &entry : reading.directory.entries) {
        if (entry.path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
            && (entry.length == 0 || entry.archiveIndex == vpkOwnData)
            && entry.preload.size() + qint64(entry.length) <= missionSizeLimit)
            files.append(&entry);
    }
    std::sort(files.begin(), files.end(),
              [](const VpkEntry *a, const VpkEntry *b) { return a->offset < b->offset; });
    qint64 position = head.size();
    QList<std::pair<QString, QByteArray>> missions;
    for (const VpkEntry *entry : std::as_const(files)) {
        const qint64 start = reading.directory.dataStart + entry->offset;
        QByteArray data;
        if (start + entry->length <= head.size()) {
            data = head.mid(start, entry->length);
        } else if (start >= position && skip(device, start - position)) {
            data = readExactly(device, entry->length);
            position = start + data.size();
        }
        if (data.size() == qsizetype(entry->length))
            missions.append({entry->path, entry->preload + data});
    }
    return firstTitle(missions);
}

QHash<qsizetype, EntryContents> readOfferContents(OfferReader &offer,
                                                  const QList<qsizetype> &wanted, QString *error)
{
    const QList<OfferedEntry> &entries = offer.entries();
    QHash<qsizetype, EntryContents> contents;
    QList<qsizetype> streamed;
    const auto isPack = [&entries](qsizetype i) {
        return entries.at(i).path.endsWith(QLatin1String(".vpk"), Qt::CaseInsensitive);
    };
    for (const qsizetype i : wanted) {
        const QString file = offer.localPath(i);
        if (isPack(i) && !file.isEmpty())
            contents[i].addonTitle = packTitle(file);
        else
            streamed.append(i);
    }
    if (streamed.isEmpty())
        return contents;
    const bool read = offer.read(streamed, ReadCheck::Unchecked, [&](qsizetype i, QIODevice &data) {
        if (isPack(i)) {
            contents[i].addonTitle = streamedAddonTitle(data, entries.at(i).path.section(u'/', -1));
        } else {
            const bool launcher
                    = entries.at(i).path.endsWith(QLatin1String(".launcher"), Qt::CaseInsensitive);
            contents[i].text = readExactly(data, launcher ? launcherReadLimit : missionSizeLimit);
        }
        return true;
    });
    if (!read && error)
        *error = offer.error();
    return contents;
}

std::vector<PlannedOffer> planOffers(const QStringList &paths, const QString &gameFolder)
{
    // An archive or a folder is an offer of its own, the other files one.
    QList<QStringList> groups;
    QStringList archives;
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            groups.append({path});
        else if (isArchiveName(path))
            archives.append(path);
        else
            files.append(path);
    }
    if (!files.isEmpty())
        groups.append(files);

    const QSet<QString> gameFiles
            = gameFolder.isEmpty() ? QSet<QString>() : gamePackFiles(gameFolder);
    std::vector<PlannedOffer> offers;
    std::vector<std::unique_ptr<OfferReader>> readers;
    for (const QString &archive : std::as_const(archives))
        readers.push_back(std::make_unique<ArchiveOffer>(archive));
    for (const QStringList &group : std::as_const(groups))
        readers.push_back(std::make_unique<LocalOffer>(group));
    for (std::unique_ptr<OfferReader> &reader : readers) {
        PlannedOffer planned {std::move(reader), {}};
        OfferReader &offer = *planned.reader;
        // An archive that cannot be listed says so already.
        QString error = offer.error();
        const QHash<qsizetype, EntryContents> contents = error.isEmpty()
                ? readOfferContents(offer, entriesToRead(offer.entries()), &error)
                : QHash<qsizetype, EntryContents>();
        const InstallPlan plan = planInstall(offer.entries(), contents);
        if (!error.isEmpty()) {
            planned.prepared.plan = plan;
            planned.prepared.error = error;
        } else if (gameFolder.isEmpty()) {
            planned.prepared.plan = plan;
            for (qsizetype c = 0; c < plan.campaigns.size(); ++c) {
                for (const PlannedFile &file : plan.campaigns.at(c).files)
                    planned.prepared.targets.append({file.entry, c, file.target, file.size});
            }
        } else {
            planned.prepared = prepareInstall(gameFolder, plan, offer, gameFiles);
        }
        offers.push_back(std::move(planned));
    }
    return offers;
}
