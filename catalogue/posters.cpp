// SPDX-License-Identifier: MIT
#include "posters.h"

#include "formats/vpk.h"
#include "formats/vtf.h"
#include "io/lettercase.h"
#include "io/pathbelow.h"
#include "io/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

// A source as the lookup reads it, each pack's directory read once for each
// folder asked about.
class SourceFiles
{
public:
    explicit SourceFiles(const PictureSource &source)
        : source(source)
    { }

    // The file at `path` (relative to a content folder), where it is.
    struct Found
    {
        QString file; // a loose file
        const VpkEntry *entry = nullptr; // or an entry of `directory`
        const VpkDirectory *directory = nullptr;
        qint64 size = 0;
    };

    std::optional<Found> find(const QString &path)
    {
        if (source.kind == PictureSource::Folder) {
            const qsizetype slash = path.lastIndexOf(u'/');
            const QString folder = folderIgnoringCase(source.path, path.left(qMax(slash, 0)));
            const QString file = folder.isEmpty()
                    ? QString()
                    : entryIgnoringCase(folder, path.sliced(slash + 1), QDir::Files);
            if (file.isEmpty())
                return std::nullopt;
            // Links may lead out: only a regular file below the folder counts.
            const QFileInfo info(file);
            if (!info.isFile() || !pathBelow(source.path, file))
                return std::nullopt;
            return Found {file, nullptr, nullptr, info.size()};
        }
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : path.left(slash).toLower();
        auto known = folders.find(folder);
        if (known == folders.end())
            known = folders.insert(folder, readVpkDirectory(source.path, {folder}));
        if (!known->ok())
            return std::nullopt;
        const VpkEntry *entry = findVpkEntry(known->directory, path);
        if (!entry)
            return std::nullopt;
        return Found {QString(), entry, &known->directory,
                      qint64(entry->preload.size()) + entry->length};
    }

    QByteArray read(const Found &found, qint64 limit) const
    {
        if (!found.file.isEmpty())
            return readRegularFile(found.file, limit).bytes;
        return readVpkFile(source.path, *found.directory, *found.entry, limit).bytes;
    }

    VtfResult decode(const Found &found, QSize box) const
    {
        if (!found.file.isEmpty())
            return decodeVtfFile(found.file, box);
        // The preload bytes, then the rest in the archive or the pack itself:
        // only the ranges the reader asks for are read.
        const VpkEntry &entry = *found.entry;
        const bool own = entry.archiveIndex == vpkOwnData;
        const QString archive = own ? source.path : vpkArchivePath(source.path, entry.archiveIndex);
        const qint64 start = (own ? found.directory->dataStart : 0) + entry.offset;
        auto file = std::make_shared<QFile>();
        if (archive.isEmpty() || openRegularFile(*file, archive).kind != FileOpening::Opened)
            return {QImage(), QStringLiteral("its archive %1 cannot be read").arg(archive), -1};
        if (file->size() < start + entry.length)
            return {QImage(), QStringLiteral("its data lies past the end of %1").arg(archive), -1};
        const QByteArray preload = entry.preload;
        return decodeVtf(
                found.size,
                [file, preload, start](qint64 offset, qint64 length) {
                    QByteArray bytes = preload.mid(offset, length);
                    const qint64 rest = offset + bytes.size() - preload.size();
                    if (bytes.size() < length && rest >= 0 && file->seek(start + rest))
                        bytes += file->read(length - bytes.size());
                    return bytes;
                },
                box);
    }

    const PictureSource source;

private:
    QHash<QString, VpkReadResult> folders;
};

// `image` (ARGB32) at half its width and height, each pixel the mean of four
// weighted by their alpha, as a texture's next mipmap is made: a transparent
// pixel gives its neighbours none of its colour.
QImage halved(const QImage &image)
{
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        const auto *upper = reinterpret_cast<const QRgb *>(image.constScanLine(2 * y));
        const auto *lower = reinterpret_cast<const QRgb *>(image.constScanLine(2 * y + 1));
        auto *out = reinterpret_cast<QRgb *>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            const QRgb pixels[] = {upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]};
            if ((pixels[0] & pixels[1] & pixels[2] & pixels[3]) >> 24 == 0xff) {
                // Opaque, as posters mostly are: the plain mean, without a
                // division (a third of the time).
                const auto mean = [&pixels](int shift) {
                    int sum = 2;
                    for (const QRgb pixel : pixels)
                        sum += (pixel >> shift) & 0xff;
                    return sum >> 2;
                };
                out[x] = qRgb(mean(16), mean(8), mean(0));
                continue;
            }
            int alpha = 0, red = 0, green = 0, blue = 0;
            for (const QRgb pixel : pixels) {
                const int weight = qAlpha(pixel);
                alpha += weight;
                red += qRed(pixel) * weight;
                green += qGreen(pixel) * weight;
                blue += qBlue(pixel) * weight;
            }
            out[x] = alpha == 0 ? 0
                                : qRgba((red + alpha / 2) / alpha, (green + alpha / 2) / alpha,
                                        (blue + alpha / 2) / alpha, (alpha + 2) / 4);
        }
    }
    return half;
}

} // namespace

QList<PictureSource> gamePictureSources(const GameContent &content)
{
    QList<PictureSource> sources;
    for (const MissionSource &source : content.sources) {
        if (source.kind == MissionSourceKind::GamePack && source.found)
            sources.append({PictureSource::Pack, source.path});
        else if (source.kind == MissionSourceKind::GameFolder)
            sources.append({PictureSource::Folder, source.contentPath});
    }
    return sources;
}

QString menuPictureName(const Mission &mission, CampaignMode mode, int chapter)
{
    if (chapter >= 0) {
        for (const MissionMode &block : mission.modes) {
            if (block.mode == mode && chapter < block.chapters.size()
                && !block.chapters.at(chapter).image.isEmpty())
                return block.chapters.at(chapter).image;
        }
    }
    return mission.posterImage;
}

MenuPicture readMenuPicture(const QString &name, const QList<PictureSource> &sources, QSize box)
{
    std::vector<SourceFiles> files(sources.cbegin(), sources.cend());
    // The game joins its sources into one file system: the first that holds
    // a path gives it.
    const auto locate = [&files](const QString &path)
            -> std::optional<std::pair<SourceFiles *, SourceFiles::Found>> {
        for (SourceFiles &source : files) {
            if (std::optional<SourceFiles::Found> found = source.find(path))
                return std::make_pair(&source, *found);
        }
        return std::nullopt;
    };
    const ContentFiles content {
            [&locate](const QString &path) -> std::optional<qint64> {
                const auto found = locate(path);
                return found ? std::optional<qint64>(found->second.size) : std::nullopt;
            },
            [&locate](const QString &path) {
                const auto found = locate(path);
                return found ? found->first->read(found->second, materialSizeLimit) : QByteArray();
            }};

    MenuPicture picture;
    picture.name = name;
    picture.lookup = findMenuTexture(name, content);
    if (picture.lookup.texture.isEmpty()) {
        picture.error = picture.lookup.error;
        return picture;
    }
    const auto found = locate(picture.lookup.texture);
    if (!found) {
        picture.error = QStringLiteral("the texture %1 is gone").arg(picture.lookup.texture);
        return picture;
    }
    picture.source = found->first->source.path;
    const VtfResult texture = found->first->decode(found->second, box);
    picture.image = texture.image;
    picture.error = texture.error;
    picture.offset = texture.offset;
    return picture;
}

QImage fittedPicture(const QImage &image, QSize box)
{
    if (image.width() <= box.width() && image.height() <= box.height())
        return image;
    // A texture without mipmaps comes whole: halved first while twice the box
    // still fits, as smooth scaling costs by the pixels it starts from (a
    // 4096 x 4096 poster: 70 ms against 15 ms halved three times, then
    // scaled).
    QImage smaller = image;
    if (smaller.width() >= 2 * box.width() && smaller.height() >= 2 * box.height())
        smaller.convertTo(QImage::Format_ARGB32);
    while (smaller.width() >= 2 * box.width() && smaller.height() >= 2 * box.height())
        smaller = halved(smaller);
    return smaller.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
