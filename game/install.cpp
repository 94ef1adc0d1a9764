// SPDX-License-Identifier: MIT
#include "install.h"

#include "catalogue/missionsources.h"
#include "io/lettercase.h"
#include "io/regularfile.h"
#include "io/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 blockSize = 256 << 10;

// Writes a file's blocks in a thread of its own, so that the next block is
// unpacked while the last is written: a file then costs the longer of the
// two instead of their sum. At most a few blocks wait, so memory stays
// bounded whichever side is slower.
class BlockWriter
{
public:
    explicit BlockWriter(QFile &file)
        : file(file)
        , thread([this] { run(); })
    { }
    ~BlockWriter() { finish(); }
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    // Queues `block`, waiting while the queue is full. False once a write
    // has failed: the file's errorString() says why after finish().
    bool write(QByteArray block)
    {
        std::unique_lock lock(mutex);
        room.wait(lock, [this] { return blocks.size() < queued || failed; });
        if (failed)
            return false;
        blocks.push_back(std::move(block));
        ready.notify_one();
        return true;
    }
    // Waits until every queued block is written; whether all were.
    bool finish()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ready.notify_one();
        if (thread.joinable())
            thread.join();
        return !failed;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [this] { return !blocks.empty() || done; });
            if (blocks.empty())
                return;
            const QByteArray block = std::move(blocks.front());
            blocks.pop_front();
            room.notify_one();
            lock.unlock();
            const bool written = file.write(block) == block.size();
            lock.lock();
            if (!written) {
                failed = true;
                room.notify_one();
                return;
            }
        }
    }

    static constexpr size_t queued = 4;
    QFile &file;
    std::mutex mutex;
    std::condition_variable ready; // a block queued, or the end
    std::condition_variable room; // a block taken, or a failure
    std::deque<QByteArray> blocks;
    bool done = false;
    bool failed = false;
    std::thread thread; // last: it starts once the rest is made
};

// The path of `relative` below `base`: each folder that exists matched with
// letter case ignored, the rest as written. `created` gets the folders that
// do not exist yet, outermost first.
QString landingPath(const QString &base, const QString &relative, QStringList *missing = nullptr)
{
    const QStringList names = relative.split(u'/');
    QString path = base;
    bool exists = true;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        QString found = exists
                ? entryIgnoringCase(path, names.at(i),
                                    last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot)
                : QString();
        // A file that is there keeps its spelling: a file system that ignores
        // letter case finds it by the name as written too, and the renamed
        // file would take that.
        if (last && !found.isEmpty()) {
            const QStringList spelled = entryNames(path, QDir::Files, [&](const QString &name) {
                return name.compare(names.at(i), Qt::CaseInsensitive) == 0;
            });
            if (!spelled.isEmpty() && !spelled.contains(names.at(i)))
                found = path + u'/'
                        + *std::min_element(spelled.cbegin(), spelled.cend(), namedBefore);
        }
        if (found.isEmpty()) {
            exists = false;
            path += u'/' + names.at(i);
            if (!last && missing)
                missing->append(path);
        } else {
            path = found;
        }
    }
    return path;
}

// Whether the data of `device` is the same as the file at `path`, read in blocks.
bool sameBytes(QIODevice &device, const QString &path)
{
    QFile file;
    if (openRegularFile(file, path).kind != FileOpening::Opened)
        return false;
    for (;;) {
        const QByteArray mine = device.read(blockSize);
        const QByteArray theirs = file.read(blockSize);
        if (mine != theirs)
            return false;
        if (mine.isEmpty())
            return device.atEnd() && file.atEnd();
    }
}

// A file's path relative to its content folder ("materials/x.vtf"), folded:
// how the game's packs are compared.
QString inContentFolder(const QString &target)
{
    return target.section(u'/', 1).toCaseFolded();
}

// Undoes what a run did, last step first.
class Undo
{
public:
    void wrote(const QString &path) { steps.append({Step::Written, path, {}}); }
    void madeFolder(const QString &path) { steps.append({Step::Folder, path, {}}); }
    void trashed(const QString &path, const QString &inTrash)
    {
        steps.append({Step::Trashed, path, inTrash});
    }
    void renamed(const QString &temporary, const QString &path)
    {
        steps.append({Step::Renamed, path, temporary});
    }
    void run()
    {
        for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
            switch (step->kind) {
            case Step::Written:
                QFile::remove(step->path);
                break;
            case Step::Folder:
                QDir().rmdir(step->path);
                break;
            case Step::Trashed:
                if (!restoreFromTrash(step->other, step->path))
                    notRestored.append(step->path);
                break;
            case Step::Renamed:
                QFile::rename(step->path, step->other);
                break;
            }
        }
        steps.clear();
    }
    // The files moved to the trash that could not be put back: where the
    // system did not tell where they went.
    QStringList notRestored;

private:
    struct Step
    {
        enum Kind { Written, Folder, Trashed, Renamed } kind;
        QString path;
        QString other;
    };
    QList<Step> steps;
};

} // namespace

bool PreparedInstall::writesAnything() const
{
    return std::any_of(targets.cbegin(), targets.cend(), [](const InstallTarget &target) {
        return target.state == TargetState::New || target.state == TargetState::Replaces;
    });
}

QSet<QString> gamePackFiles(const QString &gameFolder)
{
    QSet<QString> files;
    for (const MissionSource &source :
         readGameContent(QDir(gameFolder), PackEntries::All).sources) {
        if (source.kind != MissionSourceKind::GamePack || !source.pack.ok())
            continue;
        for (const VpkEntry &entry : source.pack.directory.entries)
            files.insert(entry.path.toCaseFolded());
    }
    return files;
}

PreparedInstall prepareInstall(const QString &gameFolder, const InstallPlan &plan,
                               OfferReader &offer, const QSet<QString> &gameFiles)
{
    PreparedInstall prepared {gameFolder, plan, {}, {}};
    for (qsizetype c = 0; c < plan.campaigns.size(); ++c) {
        for (const PlannedFile &file : plan.campaigns.at(c).files) {
            InstallTarget target {file.entry, c, landingPath(gameFolder, file.target), file.size};
            const bool addon = file.target.startsWith(u"left4dead/addons/");
            if (!addon && gameFiles.contains(inContentFolder(file.target)))
                target.state = TargetState::GameFile;
            else if (QFileInfo(target.path).isFile())
                target.state = TargetState::Replaces;
            prepared.targets.append(target);
        }
    }
    std::sort(prepared.targets.begin(), prepared.targets.end(),
              [](const InstallTarget &a, const InstallTarget &b) { return a.entry < b.entry; });

    // A file of the same size may hold the same bytes: read and compared.
    QList<qsizetype> compared;
    QHash<qsizetype, qsizetype> targetOf;
    for (qsizetype t = 0; t < prepared.targets.size(); ++t) {
        const InstallTarget &target = prepared.targets.at(t);
        if (target.state == TargetState::Replaces && QFileInfo(target.path).size() == target.size) {
            compared.append(target.entry);
            targetOf.insert(target.entry, t);
        }
    }
    if (!compared.isEmpty()
        && !offer.read(compared, ReadCheck::Unchecked, [&](qsizetype entry, QIODevice &data) {
               InstallTarget &target = prepared.targets[targetOf.value(entry)];
               if (sameBytes(data, target.path))
                   target.state = TargetState::Same;
               return true;
           }))
        prepared.error = offer.error();
    return prepared;
}

InstallResult runInstall(const QList<InstallJob> &jobs, const InstallProgress &progress)
{
    InstallResult result;
    qint64 total = 0;
    for (const InstallJob &job : jobs) {
        for (const InstallTarget &target : job.prepared->targets) {
            if (target.state == TargetState::New || target.state == TargetState::Replaces)
                total += target.size;
        }
    }
    if (jobs.isEmpty())
        return result;
    const QString gameFolder = jobs.first().prepared->gameFolder;
    const QStorageInfo storage(gameFolder);
    if (storage.isValid() && storage.bytesAvailable() < total + installSpaceMargin) {
        result.error = QStringLiteral("The game's disk has %1 MiB free; the install needs %2 MiB.")
                               .arg(storage.bytesAvailable() >> 20)
                               .arg((total + installSpaceMargin) >> 20);
        return result;
    }

    Undo undo;
    // Each file written, under its temporary name.
    QList<std::pair<const InstallTarget *, QString>> temporaries;
    qint64 written = 0;
    // Writes an entry's data under a temporary name beside its target.
    const auto writeTemporary = [&](const InstallTarget &target, QIODevice &data) {
        QStringList missing;
        landingPath(gameFolder, QDir(gameFolder).relativeFilePath(target.path), &missing);
        for (const QString &folder : std::as_const(missing)) {
            if (QFileInfo(folder).isDir())
                continue;
            if (!QDir().mkdir(folder)) {
                result.error = QStringLiteral("The folder %1 could not be made.").arg(folder);
                return false;
            }
            undo.madeFolder(folder);
        }
        const QFileInfo final(target.path);
        const QString temporary = final.path() + QStringLiteral("/.") + final.fileName()
                + QStringLiteral(".quorvane-")
                + QString::number(QRandomGenerator::global()->generate64(), 36);
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            result.error = QStringLiteral("%1 could not be written: %2")
                                   .arg(temporary, file.errorString());
            return false;
        }
        undo.wrote(temporary);
        temporaries.append({&target, temporary});
        const auto writeFailed = [&] {
            result.error = QStringLiteral("%1 could not be written: %2")
                                   .arg(temporary, file.errorString());
            return false;
        };
        BlockWriter writer(file);
        qint64 ofThis = 0;
        for (;;) {
            const QByteArray block = data.read(blockSize);
            if (block.isEmpty())
                break;
            ofThis += block.size();
            // More than the offer said it holds: a bomb, or a damaged archive.
            if (ofThis > target.size) {
                result.error = QStringLiteral("%1 holds more bytes than its archive says: "
                                              "nothing is installed.")
                                       .arg(final.fileName());
                return false;
            }
            if (!writer.write(block)) {
                writer.finish();
                return writeFailed();
            }
            written += block.size();
            if (progress && !progress(written, total)) {
                result.cancelled = true;
                return false;
            }
        }
        // Less than the offer said: a damaged archive, or a file that shrank.
        if (ofThis != target.size) {
            result.error = QStringLiteral("%1 ended after %2 of its %3 bytes: nothing is "
                                          "installed.")
                                   .arg(final.fileName())
                                   .arg(ofThis)
                                   .arg(target.size);
            return false;
        }
        if (!writer.finish())
            return writeFailed();
        file.close();
        if (file.error() != QFileDevice::NoError)
            return writeFailed();
        return true;
    };
    for (const InstallJob &job : jobs) {
        QList<qsizetype> wanted;
        QHash<qsizetype, const InstallTarget *> targetOf;
        for (const InstallTarget &target : job.prepared->targets) {
            if (target.state == TargetState::New || target.state == TargetState::Replaces) {
                wanted.append(target.entry);
                targetOf.insert(target.entry, &target);
            }
        }
        const qsizetype before = temporaries.size();
        bool stopped = false; // by writeTemporary: its reason in `result`
        const bool read = job.offer->read(
                wanted, ReadCheck::Checked, [&](qsizetype entry, QIODevice &data) {
                    stopped = !writeTemporary(*targetOf.value(entry), data);
                    return !stopped;
                });
        if (!read || stopped || temporaries.size() - before != wanted.size()) {
            // The offer's own reason first: the data ended because it failed.
            if (!job.offer->error().isEmpty() && !result.cancelled)
                result.error = job.offer->error();
            else if (result.error.isEmpty() && !result.cancelled)
                result.error = read ? QStringLiteral("The offer ended before all its files "
                                                     "were read.")
                                    : job.offer->error();
            undo.run();
            return result;
        }
    }

    // Undoes it all after a failure in putting the files in place.
    const auto undone = [&](const QString &error) {
        undo.run();
        result.error = error;
        if (!undo.notRestored.isEmpty())
            result.error += QStringLiteral(" The files it replaced are in the trash: ")
                    + undo.notRestored.join(QStringLiteral(", "));
        return result;
    };
    for (const auto &[target, temporary] : std::as_const(temporaries)) {
        if (target->state == TargetState::Replaces) {
            QString inTrash;
            if (!moveToUserTrash(target->path, &inTrash))
                return undone(
                        QStringLiteral("%1 could not be moved to the trash.").arg(target->path));
            undo.trashed(target->path, inTrash);
        }
        if (!QFile::rename(temporary, target->path))
            return undone(QStringLiteral("%1 could not be put in place.").arg(target->path));
        undo.renamed(temporary, target->path);
    }
    result.installed = true;
    return result;
}

QStringList packFiles(const QString &packPath)
{
    const QFileInfo pack(packPath);
    const QString name = pack.fileName();
    QStringList files = {packPath};
    if (!name.endsWith(QLatin1String("_dir.vpk"), Qt::CaseInsensitive))
        return files;
    const QString stem = name.chopped(8);
    QStringList parts = entryNames(pack.path(), QDir::Files, [&stem](const QString &entry) {
        const QStringView number = QStringView(entry).sliced(qMin(entry.size(), stem.size() + 1));
        return entry.size() == stem.size() + 8 && entry.startsWith(stem, Qt::CaseInsensitive)
                && entry.at(stem.size()) == u'_'
                && entry.endsWith(QLatin1String(".vpk"), Qt::CaseInsensitive)
                && std::all_of(number.begin(), number.begin() + 3,
                               [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    std::sort(parts.begin(), parts.end(), namedBefore);
    for (const QString &part : std::as_const(parts))
        files.append(pack.path() + u'/' + part);
    return files;
}
