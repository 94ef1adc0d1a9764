// SPDX-License-Identifier: MIT
#include "vmt.h"

#include "catalogue/picturefile.h"
#include "formats/keyvalues.h"

namespace {

const QString materialsFolder = QStringLiteral("materials/");

// `name` with `\` taken as `/`; none when it may not be looked up: the same
// faults as a launcher file's picture name.
std::optional<QString> safePath(const QString &name)
{
    const QString path = QString(name).replace(u'\\', u'/');
    if (path.isEmpty() || checkPictureName(path) != PictureNameFault::None)
        return std::nullopt;
    return path;
}

bool endsWithFolded(const QString &text, QStringView suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

bool isPatch(const MaterialReading &material)
{
    return material.shader.compare(u"patch", Qt::CaseInsensitive) == 0;
}

QString valueOf(const QList<KeyValue> &keys, QStringView name)
{
    const KeyValue *key = findKey(keys, name);
    return key && !key->isBlock ? key->value : QString();
}

// The material at `path`, which has `size` bytes; none, with `error` set,
// when it is too large to read or no material.
std::optional<MaterialReading> loadMaterial(const QString &path, qint64 size,
                                            const ContentFiles &files, QString &error)
{
    const auto tooLarge = [&path](qint64 bytes) {
        return QStringLiteral("the material %1 has %2 bytes, more than the %3 read")
                .arg(path)
                .arg(bytes)
                .arg(materialSizeLimit);
    };
    if (size > materialSizeLimit) {
        error = tooLarge(size);
        return std::nullopt;
    }
    // The file may have grown since its size was taken.
    const QByteArray bytes = files.read(path);
    if (bytes.size() > materialSizeLimit) {
        error = tooLarge(bytes.size());
        return std::nullopt;
    }
    MaterialReading material = readMaterial(QString::fromUtf8(bytes));
    if (!material.error.isEmpty()) {
        error = QStringLiteral("the material %1 is broken: %2").arg(path, material.error);
        return std::nullopt;
    }
    return material;
}

// The texture that the material found at `path` shows, added to `lookup`.
void followMaterial(const QString &path, qint64 size, const ContentFiles &files,
                    MenuTexture &lookup)
{
    std::optional<MaterialReading> material = loadMaterial(path, size, files, lookup.error);
    if (!material)
        return;
    QString named = path; // the material whose $basetexture counts
    if (isPatch(*material) && material->baseTexture.isEmpty()) {
        const std::optional<QString> include = safePath(material->include);
        if (!include || !include->startsWith(materialsFolder, Qt::CaseInsensitive)
            || !endsWithFolded(*include, u".vmt")) {
            lookup.error = QStringLiteral("the Patch material %1 includes \"%2\", which is not a "
                                          "material's path below materials/")
                                   .arg(path, material->include);
            return;
        }
        lookup.tried << *include;
        const std::optional<qint64> includedSize = files.size(*include);
        if (!includedSize) {
            lookup.error = QStringLiteral("the Patch material %1 includes %2, which is missing")
                                   .arg(path, *include);
            return;
        }
        const std::optional<MaterialReading> base
                = loadMaterial(*include, *includedSize, files, lookup.error);
        if (!base)
            return;
        // The only level: a Patch material never inherits from another one.
        if (isPatch(*base)) {
            lookup.error = QStringLiteral("the Patch material %1 includes %2, another Patch "
                                          "material")
                                   .arg(path, *include);
            return;
        }
        material = base;
        named = *include;
    }
    if (material->baseTexture.isEmpty()) {
        lookup.error = QStringLiteral("the material %1 has no $basetexture").arg(named);
        return;
    }
    std::optional<QString> texture = safePath(material->baseTexture);
    if (!texture) {
        lookup.error = QStringLiteral("the $basetexture \"%1\" of the material %2 may not be "
                                      "looked up")
                               .arg(material->baseTexture, named);
        return;
    }
    if (endsWithFolded(*texture, u".vtf"))
        texture->chop(4);
    const QString texturePath = materialsFolder + *texture + QStringLiteral(".vtf");
    lookup.tried << texturePath;
    if (!files.size(texturePath)) {
        lookup.error = QStringLiteral("the material %1 names the texture %2, which is missing")
                               .arg(named, texturePath);
        return;
    }
    lookup.texture = texturePath;
}

} // namespace

QStringList menuImageCandidates(const QString &name)
{
    const std::optional<QString> path = safePath(name);
    if (!path)
        return {};
    QString base = *path;
    if (endsWithFolded(base, u".vmt") || endsWithFolded(base, u".vtf"))
        base.chop(4);
    if (base.isEmpty() || base.endsWith(u'/'))
        return {};
    const QString vgui = QStringLiteral("vgui/");
    QStringList materials {vgui + base}; // as the menus load it
    QString spelt = base;
    if (spelt.startsWith(materialsFolder, Qt::CaseInsensitive))
        spelt.remove(0, materialsFolder.size());
    if (spelt.startsWith(vgui, Qt::CaseInsensitive) && spelt.size() > vgui.size())
        materials << spelt;
    QStringList candidates;
    for (const QString &material : materials)
        candidates << materialsFolder + material + QStringLiteral(".vmt");
    for (const QString &material : materials)
        candidates << materialsFolder + material + QStringLiteral(".vtf");
    return candidates;
}

MaterialReading readMaterial(QStringView text)
{
    if (text.startsWith(QChar(0xfeff)))
        text = text.mid(1);
    const KeyValueReading reading = parseKeyValues(text);
    MaterialReading material;
    if (reading.keys.isEmpty() || !reading.keys.first().isBlock) {
        material.error = QStringLiteral("it does not begin with a shader's block");
        return material;
    }
    const KeyValue &root = reading.keys.first();
    material.shader = root.key;
    if (!isPatch(material)) {
        material.baseTexture = valueOf(root.block, u"$basetexture");
        return material;
    }
    material.include = valueOf(root.block, u"include");
    for (const QStringView changes : {u"insert", u"replace"}) {
        const KeyValue *block = findKey(root.block, changes);
        if (block && block->isBlock && material.baseTexture.isEmpty())
            material.baseTexture = valueOf(block->block, u"$basetexture");
    }
    if (material.include.isEmpty() && material.baseTexture.isEmpty())
        material.error = QStringLiteral("the Patch material includes no material");
    return material;
}

MenuTexture findMenuTexture(const QString &name, const ContentFiles &files)
{
    MenuTexture lookup;
    const QStringList candidates = menuImageCandidates(name);
    if (candidates.isEmpty()) {
        lookup.error = name.isEmpty()
                ? QStringLiteral("no picture is named")
                : QStringLiteral("the name \"%1\" may not be looked up: it climbs out, is "
                                 "rooted, names a drive or holds a colon or a control character")
                          .arg(name);
        return lookup;
    }
    for (const QString &candidate : candidates) {
        lookup.tried << candidate;
        const std::optional<qint64> size = files.size(candidate);
        if (!size)
            continue;
        if (candidate.endsWith(u".vtf"))
            lookup.texture = candidate;
        else
            followMaterial(candidate, *size, files, lookup);
        return lookup;
    }
    lookup.error = QStringLiteral("it is not found");
    return lookup;
}
