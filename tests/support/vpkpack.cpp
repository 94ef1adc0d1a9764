// SPDX-License-Identifier: MIT
#include "vpkpack.h"

#include "filewriting.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <array>

quint32 crc32Of(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> values {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            values[i] = value;
        }
        return values;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes)
        crc = table[(crc ^ uchar(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

void append16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void append32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

struct Split
{
    QByteArray extension, folder, name;
};

Split split(const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    const qsizetype slash = bytes.lastIndexOf('/');
    Split parts;
    parts.folder = slash < 0 ? QByteArray(" ") : bytes.first(slash);
    const QByteArray file = bytes.sliced(slash + 1);
    // A name beginning or ending in its only dot (".." too) has no extension.
    const qsizetype dot = file.lastIndexOf('.');
    const bool extension = dot > 0 && dot < file.size() - 1;
    parts.extension = extension ? file.sliced(dot + 1) : QByteArray(" ");
    parts.name = extension ? file.first(dot) : file;
    if (parts.folder.isEmpty() || parts.name.isEmpty() || parts.extension.isEmpty())
        qFatal("the pack writer cannot store the name %s", qPrintable(path));
    return parts;
}

} // namespace

VpkPackBytes vpkPackBytes(const QList<VpkPackFile> &files, int version)
{
    // Extensions, each with its folders, each with its files, in the order first met.
    QList<QByteArray> extensions;
    QHash<QByteArray, QList<QByteArray>> folders;
    QHash<QPair<QByteArray, QByteArray>, QList<qsizetype>> filesIn;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Split parts = split(files.at(i).path);
        if (!folders.contains(parts.extension))
            extensions.append(parts.extension);
        QList<qsizetype> &in = filesIn[{parts.extension, parts.folder}];
        if (in.isEmpty())
            folders[parts.extension].append(parts.folder);
        in.append(i);
    }

    VpkPackBytes pack;
    QByteArray tree, ownData;
    for (const QByteArray &extension : extensions) {
        tree.append(extension).append('\0');
        for (const QByteArray &folder : folders.value(extension)) {
            tree.append(folder).append('\0');
            for (const qsizetype i : filesIn.value({extension, folder})) {
                const VpkPackFile &file = files.at(i);
                const QByteArray rest = file.bytes.sliced(file.preload);
                QByteArray &data = file.archive < 0 ? ownData : pack.archives[file.archive];
                tree.append(split(file.path).name).append('\0');
                append32(tree, crc32Of(file.bytes));
                append16(tree, quint16(file.preload));
                append16(tree, file.archive < 0 ? quint16(0x7FFF) : quint16(file.archive));
                append32(tree, rest.isEmpty() ? 0 : quint32(data.size()));
                append32(tree, quint32(rest.size()));
                append16(tree, 0xFFFF);
                tree.append(file.bytes.first(file.preload));
                data.append(rest);
            }
            tree.append('\0');
        }
        tree.append('\0');
    }
    tree.append('\0');

    append32(pack.directory, 0x55AA1234);
    append32(pack.directory, quint32(version));
    append32(pack.directory, quint32(tree.size()));
    if (version == 2) {
        append32(pack.directory, quint32(ownData.size()));
        append32(pack.directory, 0); // archive MD5 section
        append32(pack.directory, 0); // other MD5 section
        append32(pack.directory, 0); // signature section
    }
    pack.directory.append(tree).append(ownData);
    return pack;
}

QByteArray vpkPack(const QMap<QString, QByteArray> &files, int version)
{
    QList<VpkPackFile> list;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        list.append({file.key(), file.value()});
    return vpkPackBytes(list, version).directory;
}

QString writeVpkPack(const QString &folder, const QString &stem, const VpkPackBytes &pack,
                     bool dirName)
{
    const QDir dir(folder);
    const bool numbered = dirName || !pack.archives.isEmpty();
    const QString path = dir.filePath(stem + (numbered ? "_dir.vpk" : ".vpk"));
    writeFile(path, pack.directory);
    for (auto archive = pack.archives.cbegin(); archive != pack.archives.cend(); ++archive)
        writeFile(dir.filePath(QStringLiteral("%1_%2.vpk")
                                       .arg(stem)
                                       .arg(archive.key(), 3, 10, QLatin1Char('0'))),
                  archive.value());
    return path;
}
