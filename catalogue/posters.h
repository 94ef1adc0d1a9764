// SPDX-License-Identifier: MIT
#ifndef QUORVANE_POSTERS_H
#define QUORVANE_POSTERS_H

// The pictures of mission files' campaigns: the poster (posterImage) and
// each chapter's Image, named as the game's menus name them (formats/vmt.h)
// and stored as textures (formats/vtf.h) in the campaign's own pack or in the
// game's own sources. Nothing is read until a picture is asked for, and then
// only what its lookup and its one image need.

#include "catalogue/missionfile.h"
#include "catalogue/missionsources.h"
#include "formats/vmt.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One place the game finds content in, below the game folder.
struct PictureSource
{
    enum Kind { Pack, Folder } kind = Folder;
    QString path; // the pack file, or the content folder of loose files
};

// The game's own sources of pictures in `content`, in its search order: each
// content folder's pack, then its loose files.
QList<PictureSource> gamePictureSources(const GameContent &content);

// What looking up and reading a picture gave.
struct MenuPicture
{
    QImage image; // null when there is none
    QString name; // as the mission file names it
    MenuTexture lookup; // the texture found, the paths tried, or why none was
    QString source; // the pack or content folder the texture was found in
    QString error; // why there is no image: the lookup's or the texture's fault
    qint64 offset = -1; // where in the texture its fault lies; -1: nowhere in particular
};

// The name of the picture that a row of `mission` in `mode` shows: chapter
// `chapter`'s Image where it has one, else the poster; -1 for the poster.
QString menuPictureName(const Mission &mission, CampaignMode mode, int chapter);

// Looks up `name` in `sources`, in order (the campaign's own pack first,
// then the game's own), and decodes the texture found: its largest mipmap,
// or with a valid `box` the mipmap that a picture fitted to `box` needs
// (decodeVtf). A loose file is only taken below its content folder, links
// resolved; a pack's names never become paths.
MenuPicture readMenuPicture(const QString &name, const QList<PictureSource> &sources,
                            QSize box = QSize());

// A texture's picture as the details panel shows it in `box`: a larger one
// scaled down smoothly to fit, keeping its proportions; a smaller one as it
// is.
QImage fittedPicture(const QImage &image, QSize box);

#endif
