// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_ROBUSTNESS_H
#define QUORVANE_TST_ROBUSTNESS_H

#include "coresupport.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTreeWidgetItem;

// Makes a row's input in the maps folder. The entries it gives back, with
// the watches of their FIFOs, live as long as the test.
using MakeInput = std::function<std::shared_ptr<Entries>(const GameFolder &)>;
Q_DECLARE_METATYPE(MakeInput)

// Entries of the maps folder in the Entries notation, the files holding `bytes`.
MakeInput entries(const QStringList &made, const QByteArray &bytes = {});

// An input that is one file of the maps folder.
MakeInput file(const QString &name, const QByteArray &bytes);

// A sparse file of `size` bytes that begins with `head`: it costs neither
// disk nor memory unless it is read.
MakeInput sparseFile(const QString &name, const QByteArray &head, qint64 size);

// Building the window on a game folder with one bad entry and clicking
// around, or opening a replaced entry. Slowest seen: 6.2 s, under Wine
// (8.5 s under the sanitizers, whose bound is five times longer; 4.3 s in
// the debug build).
constexpr TimeBound badEntryBound {"bad entry: load and click", 20000};

// Read after every bad entry: loading goes on past it.
extern const QByteArray controlLauncher;

// A valid Cooperative campaign of one map, with `picture` as its picture.
QByteArray launcher(const QByteArray &name, const QByteArray &picture = {});

// The size of every picture these tests write.
extern const QSize pictureSize;

// The names of a mode row's campaigns, joined by '|'.
QString campaignNames(const QTreeWidgetItem *mode);

class RobustnessTest : public QObject
{
    Q_OBJECT

protected slots:
    void badLauncherEntries_data();
    void badPictures_data();

private slots:
    void badLauncherEntries();
    void badPictures();
};

#endif
