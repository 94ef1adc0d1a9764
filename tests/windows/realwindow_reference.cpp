// SPDX-License-Identifier: MIT
// The Windows side of realwindow.sh, which drives the built program under Wine
// with the X tools (Linux programs, which a Windows process cannot read).
//   prepare FOLDER  writes a game folder into FOLDER, builds the program's
//                   Widget there on the same display and fonts as the program
//                   will have, and prints where each click of the run goes,
//                   "STEP X Y" in window coordinates, clicking it in turn
//   verify FOLDER   compares what the stand-in game recorded in FOLDER with
//                   the launch of those clicks; exit status 0 when it matches
//   verify-keys FOLDER
//                   the same for the launch that realwindow.sh makes with keys:
//                   Tide Lines' second map, Advanced, Zoey
//   prepare-install FOLDER
//                   writes a game folder into FOLDER and a downloaded add-on,
//                   FOLDER/downloads/Téléchargements/Frost Line/frost line.vpk
//   verify-install FOLDER
//                   whether that add-on, and nothing else, is in the game's
//                   add-ons folder with the same bytes

#include "expectedarguments.h"
#include "missionsupport.h"
#include "testsupport.h"
#include "vpkpack.h"
#include "widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

static const QString campaignRow = QStringLiteral("Cooperative/Harbor Run");
static const QByteArray mapName = "+hr docks \\\"night\\\" end";
static const QByteArray secondMapName = "tl beacon two";

static void report(const char *step, QPoint point)
{
    std::printf("%s %d %d\n", step, point.x(), point.y());
    std::fflush(stdout);
}

static int prepare(const QString &folder)
{
    if (!QFile::copy(stubGamePath(), folder + QStringLiteral("/left4dead.exe")))
        qFatal("cannot copy the stand-in game");
    writeFile(folder + QStringLiteral("/left4dead/maps/harbor.launcher"),
              "Harbor Run\ncooperative\nTidewater Mappers\nhttps://harbor.example\nharbor.png\n"
              "Night Docks\n"
                      + mapName + '\n');
    writeFile(folder + QStringLiteral("/left4dead/maps/tide.launcher"),
              "Tide Lines\ncooperative\nShore Crew\nhttps://tide.example\nharbor.png\n"
              "Tide 1: Shore\ntl_shore\nTide 2: Beacon\n"
                      + secondMapName + '\n');
    writeFile(folder + QStringLiteral("/left4dead/maps/siege.launcher"),
              "Bay Siege\nversus\nQuay Crew\nhttps://siege.example\nharbor.png\nSiege\nbs_siege\n");
    writeFile(folder + QStringLiteral("/left4dead/maps/harbor.png"), pictureBytes(QSize(360, 240)));

    const StartedWindow started(folder);
    QWidget &window = started.window();
    QTreeWidget *tree = started.tree();
    const auto click = [&](const char *step, QWidget *widget, QPoint point) {
        report(step, widget->mapTo(&window, point));
        QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    };

    // The branch indicator fills the last step of indentation left of the text.
    QTreeWidgetItem *cooperative = findRow(tree, QStringLiteral("Cooperative"));
    const QRect text = tree->visualItemRect(cooperative);
    click("expander", tree->viewport(),
          QPoint(text.left() - tree->indentation() / 2, text.center().y()));
    if (!cooperative->isExpanded())
        qFatal("the expander did not open the row");
    QTreeWidgetItem *campaign = findRow(tree, campaignRow);
    click("row", tree->viewport(), rowTextPoint(tree, campaign));
    if (tree->currentItem() != campaign)
        qFatal("the row click did not reach the row");
    for (const char *button : {"AdvancedRadioButton", "ZoeyRadioButton"}) {
        auto *radio = window.findChild<QAbstractButton *>(QString::fromLatin1(button));
        click(button, radio, radio->rect().center());
        if (!radio->isChecked())
            qFatal("%s was not checked", button);
    }
    // Launch is pressed in the program only.
    auto *launch = window.findChild<QAbstractButton *>(QStringLiteral("LaunchButton"));
    report("LaunchButton", launch->mapTo(&window, launch->rect().center()));
    return started.catcher().boxes().isEmpty() ? 0 : 1;
}

static QStringList recordLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file %1)").arg(path)};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// Both launches: Advanced and Zoey in Cooperative, on `map`.
static int verify(const QString &folder, const QByteArray &map)
{
    // The record holds a line an argument, each ended by a line break.
    const QStringList expected
            = expectedGameArguments("hard", "coop", QString::fromUtf8(map), "Survivor Zoey")
            + QStringList(QString());
    const QStringList recorded = recordLines(folder + QStringLiteral("/left4dead-arguments.txt"));
    const QStringList started = recordLines(folder + QStringLiteral("/left4dead-started.txt"));
    const QString program = started.value(0);
    // Exactly the folder's path, as Wine gives the working folder, and the name.
    const QString expectedProgram = QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()
                                                             + QStringLiteral("/left4dead.exe"));
    bool matches = true;
    if (recorded != expected) {
        std::printf("recorded arguments:\n%s\nexpected:\n%s\n", qPrintable(recorded.join(u'\n')),
                    qPrintable(expected.join(u'\n')));
        matches = false;
    }
    if (program != expectedProgram) {
        std::printf("the program started was %s, not %s\n", qPrintable(program),
                    qPrintable(expectedProgram));
        matches = false;
    }
    return matches ? 0 : 1;
}

static const QString downloadedPack
        = QStringLiteral("downloads/Téléchargements/Frost Line/frost line.vpk");

static QByteArray frostPack()
{
    return vpkPack(addonFiles(QStringLiteral("frost.txt"),
                              missionText("Frost", "coop=fr_one,fr_two", "Frostline Depot")));
}

static int prepareInstall(const QString &folder)
{
    if (!QFile::copy(stubGamePath(), folder + QStringLiteral("/left4dead.exe")))
        qFatal("cannot copy the stand-in game");
    writeFile(folder + QStringLiteral("/left4dead/maps/tide.launcher"),
              "Tide Lines\ncooperative\nShore Crew\n\n\nTide 1: Shore\ntl_shore\n");
    writeFile(folder + u'/' + downloadedPack, frostPack());
    return 0;
}

static int verifyInstall(const QString &folder)
{
    const QDir addons(folder + QStringLiteral("/left4dead/addons"));
    const QStringList files = addons.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QFile file(addons.filePath(QStringLiteral("frost line.vpk")));
    if (files != QStringList(QStringLiteral("frost line.vpk")) || !file.open(QIODevice::ReadOnly)
        || file.readAll() != frostPack()) {
        std::printf("the add-ons folder holds %s, not the pack alone\n",
                    qPrintable(files.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"prepare")
        return prepare(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == u"verify")
        return verify(arguments.at(2), mapName);
    if (arguments.size() == 3 && arguments.at(1) == u"verify-keys")
        return verify(arguments.at(2), secondMapName);
    if (arguments.size() == 3 && arguments.at(1) == u"prepare-install")
        return prepareInstall(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == u"verify-install")
        return verifyInstall(arguments.at(2));
    std::fputs("usage: realwindow_reference "
               "prepare|verify|verify-keys|prepare-install|verify-install FOLDER\n",
               stderr);
    return 2;
}
