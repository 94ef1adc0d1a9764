// SPDX-License-Identifier: MIT
// Fuzzes the picture-name check and the resolving of a name in a maps folder
// made for the run: it holds pictures, a subfolder, a folder and a FIFO named
// like pictures, and links that lead out of it. A name that resolves must have
// passed the check and name a regular file inside the maps folder; a name that
// passes the check has none of the faults the check exists for.
#include "catalogue/picturefile.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QTemporaryDir *game = nullptr;
QDir maps;
QString mapsInside;

void touch(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
}

void link(const QString &target, const QString &path)
{
    FUZZ_CHECK(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData())
               == 0);
}

void check(const QString &name)
{
    const PictureNameFault fault = checkPictureName(name);
    const QString path = QString(name).replace(u'\\', u'/');
    if (fault == PictureNameFault::None) {
        FUZZ_CHECK(!path.startsWith(u'/'));
        FUZZ_CHECK(!path.contains(u':'));
        for (const QChar c : path)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);
        for (const QStringView segment : QStringView(path).tokenize(u'/'))
            FUZZ_CHECK(segment != u"..");
    }
    const QString resolved = resolvePictureFile(maps, name);
    if (resolved.isEmpty())
        return;
    FUZZ_CHECK(fault == PictureNameFault::None);
    FUZZ_CHECK(resolved.startsWith(mapsInside));
    const QFileInfo file(resolved);
    FUZZ_CHECK(file.isFile());
    FUZZ_CHECK(file.canonicalFilePath() == resolved);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    game = new QTemporaryDir;
    const QDir root(game->path());
    FUZZ_CHECK(root.mkpath(QStringLiteral("left4dead/maps/pictures")));
    FUZZ_CHECK(root.mkpath(QStringLiteral("left4dead/maps/folder.png")));
    touch(root.filePath(QStringLiteral("secret.jpg")));
    maps = QDir(root.filePath(QStringLiteral("left4dead/maps")));
    touch(maps.filePath(QStringLiteral("a.jpg")));
    touch(maps.filePath(QStringLiteral("pictures/b.png")));
    FUZZ_CHECK(
            ::mkfifo(QFile::encodeName(maps.filePath(QStringLiteral("fifo.gif"))).constData(), 0644)
            == 0);
    link(QStringLiteral("../../secret.jpg"), maps.filePath(QStringLiteral("out.jpg")));
    link(root.path(), maps.filePath(QStringLiteral("up")));
    link(QStringLiteral("a.jpg"), maps.filePath(QStringLiteral("in.jpg")));
    mapsInside = QFileInfo(maps.absolutePath()).canonicalFilePath() + u'/';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    check(QString::fromUtf8(bytes, qsizetype(size)));
    // Names straight from UTF-16 reach unpaired surrogates and every code unit.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), bytes, size_t(units.size()) * sizeof(char16_t));
    check(units);
    return 0;
}
