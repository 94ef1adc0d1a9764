// SPDX-License-Identifier: MIT
#ifndef QUORVANE_VMT_H
#define QUORVANE_VMT_H

// Where the game's menus find a picture that a mission file names, and
// which texture a material (.vmt) shows. As the Valve Developer Community
// describes it: a menu image is a material named relative to materials/vgui/
// without its extension ("L4D2 Mission Files": chapter images "maps/...",
// the outro image given with "vgui/" in front since it alone is a material
// path; the TF2 HUD guide's "image" property); a material is KeyValues whose
// root key is its shader ("VMT"), `$basetexture` names its
// texture relative to materials/ without ".vtf" ("$basetexture"), and the
// Patch shader inherits from the material that `include` names by its full
// path, though never from another Patch material ("Patch").

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

// A material larger than this is not read.
inline constexpr qint64 materialSizeLimit = 1 << 20;

// The paths, relative to a content folder (left4dead/), where the menus look
// for the picture `name` names, in order: the material below
// materials/vgui/, then the texture by the same name. A name given with
// "vgui/" or "materials/vgui/" in front, or with ".vmt" or ".vtf", is also
// tried as the path it spells. `\` counts as `/`. A name that climbs out
// ("..") or is rooted, names a drive, holds a colon or a control character
// gives none.
QStringList menuImageCandidates(const QString &name);

// What a material's text says about its picture.
struct MaterialReading
{
    QString shader; // the root key, e.g. "UnlitGeneric" or "patch"
    QString baseTexture; // `$basetexture` as written; for Patch, the one it inserts or replaces
    QString include; // Patch only: the material it inherits from, as written
    QString error; // why the text is no material; empty when it is one
};

// Reads a material's text (keys compared ignoring case).
MaterialReading readMaterial(QStringView text);

// The game's content as a lookup sees it, each path relative to a content
// folder and compared ignoring case, as the game's file system joins the
// campaign's own pack and the game's own sources.
struct ContentFiles
{
    // The size of the file at `path`; none when there is no such file.
    std::function<std::optional<qint64>(const QString &path)> size;
    // The bytes of the file at `path`; asked only for materials found, of at
    // most materialSizeLimit bytes.
    std::function<QByteArray(const QString &path)> read;
};

// How looking up a menu picture ended.
struct MenuTexture
{
    QString texture; // the texture's path (materials/....vtf); empty when none was found
    QStringList tried; // every path looked at, in order
    QString error; // why there is no texture; empty when there is one
};

// Looks up the picture `name` names: the first of its candidates that exists
// decides; a material leads to its `$basetexture`, a Patch material through
// one `include`, never further.
MenuTexture findMenuTexture(const QString &name, const ContentFiles &files);

#endif
