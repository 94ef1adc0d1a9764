// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_VTF_H
#define QUORVANE_TST_VTF_H

#include "formats/vtf.h"
#include "vtfwriter.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTest>

Q_DECLARE_METATYPE(VtfTexture)

// A picture whose every pixel differs from its neighbours in every channel.
QImage distinctPicture(int width, int height);

// The first pixel where `actual` differs from `expected`, as text; empty
// when they are alike.
QString firstDifference(const QImage &actual, const QImage &expected);

#define COMPARE_IMAGES(actual, expected)                                                           \
    do {                                                                                           \
        const QString difference = firstDifference(actual, expected);                              \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)

// The texture's file as decodeVtf reads it.
VtfResult decoded(const VtfTexture &texture);

// A texture of one DXT block repeated: `block` as stored.
VtfTexture blockTexture(quint32 format, int width, int height, const QByteArray &block);

class VtfTest : public QObject
{
    Q_OBJECT

protected slots:
    void uncompressedFormats_data();
    void picturesRoundTrip_data();
    void blockFormats_data();
    void layouts_data();
    void sizes_data();
    void readsOnlyTheLargestMipmap_data();
    void mipmapForABox_data();
    void badInput_data();
    void hugeCounts_data();
    void cutAnywhere_data();
    void files_data();
    void menuCandidates_data();
    void materials_data();
    void menuLookups_data();

private slots:
    void uncompressedFormats();
    void picturesRoundTrip();
    void blockFormats();
    void layouts();
    void sizes();
    void readsOnlyTheLargestMipmap();
    void mipmapForABox();
    void badInput();
    void hugeCounts();
    void cutAnywhere();
    void files();
    void menuCandidates();
    void materials();
    void menuLookups();
};

#endif
