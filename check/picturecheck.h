// SPDX-License-Identifier: MIT
#ifndef QUORVANE_PICTURECHECK_H
#define QUORVANE_PICTURECHECK_H

#include "catalogue/posters.h"

#include <QList>
#include <QStringList>

// Whether the poster and each chapter's image that `mission` names were
// found in `sources` and read, each name once, and if not, why: a line each,
// indented by `indent`. Nothing when the mission names no picture.
QStringList pictureLines(const Mission &mission, const QList<PictureSource> &sources,
                         const QString &indent);

#endif
