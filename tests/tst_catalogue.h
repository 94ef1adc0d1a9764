// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_CATALOGUE_H
#define QUORVANE_TST_CATALOGUE_H

#include <QByteArray>
#include <QObject>
#include <QStringList>

// A valid launcher file of one Cooperative map, named after `name`.
QByteArray cooperative(const QByteArray &name);

class CatalogueTest : public QObject
{
    Q_OBJECT

protected slots:
    void mapsFolder_data();
    void listing_data();
    void launcherFiles_data();
    void messages_data();

private slots:
    void mapsFolder();
    void listing();
    void launcherFiles();
    void messages();
    void listingOrderReachesTheTree();
    void rows();
    void repeatedTextsShared();
    void manyMaps();
};

#endif
