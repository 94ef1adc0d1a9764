// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_DETAILSPANEL_H
#define QUORVANE_TST_DETAILSPANEL_H

#include <QObject>
#include <QSize>

// The sizes of the catalogue's pictures.
extern const QSize coopPicture;
// A const at namespace scope is local to its source file unless an extern declaration comes first,
// so the file defining these sizes has to include this header.
extern const QSize versusPicture;

class DetailsPanelTest : public QObject
{
    Q_OBJECT

protected slots:
    // Qt Test finds these by name, as the test's name plus _data, so both must be renamed
    // together.
    void pictureNames_data();
    void resolvedPictures_data();
    void modeRows_data();
    void campaignAndMapRows_data();
    void rowsNamedLikeAMode_data();
    void modeRules_data();
    void hostilePictures_data();
    void mapsFolderLostAfterStart_data();

private slots:
    void pictureNames();
    void resolvedPictures();
    void modeRows();
    void campaignAndMapRows();
    void rowsNamedLikeAMode();
    void modeRules();
    void hostilePictures();
    void mapsFolderLostAfterStart();
};

#endif
