// SPDX-License-Identifier: MIT
#include "tst_detailspanel.h"

#include "testsupport.h"

#include "catalogue/picturefile.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

// Tests how the launcher window answers clicks on its campaign tree, and how picture names found
// in launcher files are judged and resolved. Two tests call checkPictureName and
// resolvePictureFile directly. The others fill a game folder, start a window on it, click rows by
// their path and read the labels, the Launch button and the radio buttons through Panel. The
// folder has to be filled before the window starts, because the rows come from what is found
// there. Message boxes collected by the window's catcher are compared too, so an unexpected one
// fails a test.
const QSize coopPicture(30, 20);
const QSize versusPicture(40, 10);
// The three sizes differ, so comparing a pixmap's size is enough to tell which file was loaded.
// This one is used in this file alone and stays static; the other two are declared extern in the
// header.
static const QSize survivalPicture(50, 5);

// Writes a catalogue of every kind of row into `game`, whose path it returns:
//   Cooperative: Coop Campaign (2 maps, coop.png), Survival (2 maps)
//   Versus:      Versus (1 map), V One (maps "V1 Map" and "Cooperative",
//                pics/v.png), V Two (1 map, missing picture)
//   Survival:    Plain (1 map, no picture), S One (1 map, shot.jpg holding a PNG)
static QString writeCatalogue(const GameFolder &game)
{
    // The lines are name, mode, creator, URL and picture, then two lines for a map, the first
    // being its title in the tree. A field without a value keeps its blank line, or the later ones
    // would shift up.
    game.writeMapsFile(QStringLiteral("coop.launcher"),
                       "Coop Campaign\ncooperative\nCoop Maker\nhttp://coop.example\ncoop.png\n"
                       "C1 Map\nc1\nC2 Map\nc2\n");
    // A campaign whose name is another mode's name. It has two maps because rowsNamedLikeAMode
    // expects the number 2 when this row is clicked.
    game.writeMapsFile(QStringLiteral("coopmode.launcher"),
                       "Survival\ncooperative\nMode Namer\n\n\nM1\nm1\nM2\nm2\n");
    game.writeMapsFile(QStringLiteral("vmode.launcher"), "Versus\nversus\n\n\n\nT\nvm\n");
    // The second map is titled like a mode, which gives rowsNamedLikeAMode a clash at map level as
    // well.
    game.writeMapsFile(QStringLiteral("vone.launcher"),
                       "V One\nversus\nVersus Maker\nhttp://v.example\npics/v.png\n"
                       "V1 Map\nv1\nCooperative\nv2\n");
    // The last line has no newline at its end, so a final line cut off by the end of the file is
    // covered too.
    game.writeMapsFile(QStringLiteral("vtwo.launcher"),
                       "V Two\nversus\nNobody\n\nmissing.png\nO\nv3");
    game.writeMapsFile(QStringLiteral("plain.launcher"), "Plain\nsurvival\n\n\n\nP\np\n");
    game.writeMapsFile(QStringLiteral("sone.launcher"),
                       "S One\nsurvival\nSurvivor\nhttp://s.example\nshot.jpg\nS1\ns1\n");
    game.writeMapsFile(QStringLiteral("coop.png"), pictureBytes(coopPicture));
    game.writeMapsFile(QStringLiteral("pics/v.png"), pictureBytes(versusPicture));
    game.writeMapsFile(QStringLiteral("shot.jpg"), pictureBytes(survivalPicture));
    return game.path();
}

// The window's details panel and option buttons.
struct Panel
{
    // The widgets are found by object name and still belong to the window, so a Panel must not be
    // used after its window is gone. A name that isn't found gives a null pointer.
    explicit Panel(const QWidget &window)
        : information(window.findChild<QLabel *>(QStringLiteral("CampaignInformationLabel")))
        , image(window.findChild<QLabel *>(QStringLiteral("CampaignImageLabel")))
        , launch(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")))
        , radios(window.findChildren<QRadioButton *>())
        , groups(window.findChildren<QGroupBox *>())
    { }

    // The short names ("Normal") of the radio buttons checked, or disabled.
    QStringList radioNames(bool checked) const
    {
        QStringList names;
        for (const QRadioButton *radio : radios) {
            // isEnabled() is also false for a button whose group box is disabled, so disabling a
            // whole group would show up in the list of disabled names.
            if (checked ? radio->isChecked() : !radio->isEnabled())
                names.append(radio->objectName().remove(QStringLiteral("RadioButton")));
        }
        // Sorted so that the result doesn't depend on the order in which the buttons were created.
        // Expected lists must therefore be alphabetical, such as "Bill", "Normal".
        names.sort();
        return names;
    }

    QLabel *information;
    QLabel *image;
    QPushButton *launch;
    QList<QRadioButton *> radios;
    QList<QGroupBox *> groups;
};

// The window started on a game folder holding writeCatalogue's catalogue.
struct CatalogueWindow
{
    // Members are initialised in the order they are declared, not in the order written here: the
    // folder exists first, then it is filled and the window started on it, then the panel looks
    // into that window. Moving a member would break this.
    CatalogueWindow()
        : started(writeCatalogue(game))
        , panel(started.window())
    { }

    // Declared first and so destroyed last, which keeps the folder in place for as long as the
    // window lives.
    GameFolder game;
    StartedWindow started;
    Panel panel;
};

void DetailsPanelTest::pictureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PictureNameFault>("fault");
    // Some names have several faults, and the rows fix which one is reported. "\\?\C:\x.jpg"
    // starts with two separators and also holds a colon, yet counts as a network path. "1:x.jpg"
    // is a colon fault, not a drive, because 1 is no letter. ".." counts only as a whole path
    // component: "..x.jpg" passes, while "a/../x.jpg" is refused although it leads back into the
    // folder.
    const struct
    {
        const char *name;
        PictureNameFault fault;
    } rows[] = {
            {"", PictureNameFault::None},
            {"x.jpg", PictureNameFault::None},
            {"pics/x.jpg", PictureNameFault::None},
            {"pics\\x.jpg", PictureNameFault::None},
            {"./x.jpg", PictureNameFault::None},
            {"x..jpg", PictureNameFault::None},
            {"..x.jpg", PictureNameFault::None},
            {"a/..b/x.jpg", PictureNameFault::None},
            {" x.jpg ", PictureNameFault::None},
            {"caf\u00E9.jpg", PictureNameFault::None},
            {"/x.jpg", PictureNameFault::Absolute},
            {"\\x.jpg", PictureNameFault::Absolute},
            {"/etc/passwd", PictureNameFault::Absolute},
            {"//host/x.jpg", PictureNameFault::NetworkPath},
            {"\\\\host\\share\\x.jpg", PictureNameFault::NetworkPath},
            {"\\/host/x.jpg", PictureNameFault::NetworkPath},
            {"\\\\?\\C:\\x.jpg", PictureNameFault::NetworkPath},
            {"C:x.jpg", PictureNameFault::DriveLetter},
            {"c:\\x.jpg", PictureNameFault::DriveLetter},
            {"Z:/x.jpg", PictureNameFault::DriveLetter},
            {"1:x.jpg", PictureNameFault::Colon},
            {"\u00E9:x.jpg", PictureNameFault::Colon},
            {":/resource.png", PictureNameFault::Colon},
            {"x.jpg:stream", PictureNameFault::Colon},
            {"x\tname.jpg", PictureNameFault::ControlCharacter},
            {"x\nname.jpg", PictureNameFault::ControlCharacter},
            {"x\x7Fname.jpg", PictureNameFault::ControlCharacter},
            {"x\u0085name.jpg", PictureNameFault::ControlCharacter},
            {"..", PictureNameFault::ParentFolder},
            {"../x.jpg", PictureNameFault::ParentFolder},
            {"..\\x.jpg", PictureNameFault::ParentFolder},
            {"a/../../x.jpg", PictureNameFault::ParentFolder},
            {"a\\..\\..\\x.jpg", PictureNameFault::ParentFolder},
            {"a/../x.jpg", PictureNameFault::ParentFolder},
            {"pics/..", PictureNameFault::ParentFolder},
    };
    for (const auto &row : rows) {
        // The literals are read as UTF-8, so that the names with characters beyond ASCII arrive as
        // single characters.
        const QString name = QString::fromUtf8(row.name);
        QString tag;
        // Control characters are written out in the row's tag to keep the test log readable: a tab
        // becomes \x09 and U+0085 becomes \x85.
        for (const QChar c : name)
            tag += c.category() == QChar::Other_Control
                    ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
                    : QString(c);
        // The tag goes in as an argument, not as the format, so a percent sign in a name could not
        // be taken for a conversion.
        QTest::addRow("%s", qPrintable(tag)) << name << row.fault;
    }
    // A NUL inside the name, which a C string would cut short.
    QTest::newRow("NUL") << QStringLiteral("x.jpg") + QChar(0) + QStringLiteral("/../../y")
                         << PictureNameFault::ControlCharacter;
}

void DetailsPanelTest::pictureNames()
{
    QFETCH(QString, name);
    QFETCH(PictureNameFault, fault);
    QCOMPARE(checkPictureName(name), fault);
}

void DetailsPanelTest::resolvedPictures_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved");
    // Entries below the game folder; the maps folder is left4dead/maps.
    const QString maps = QStringLiteral("left4dead/maps/");
    // Each row gives the entries to create, the name to resolve and the path expected. An empty
    // path means that nothing may be resolved, which holds for a missing file, an empty name and a
    // folder bearing the picture's name.
    QTest::newRow("file") << QStringList(maps + "x.png") << "x.png" << maps + "x.png";
    QTest::newRow("subfolder") << QStringList({maps + "pics/", maps + "pics/x.png"}) << "pics/x.png"
                               << maps + "pics/x.png";
    QTest::newRow("missing") << QStringList() << "x.png" << QString();
    QTest::newRow("empty name") << QStringList(maps + "x.png") << "" << QString();
    QTest::newRow("folder") << QStringList(maps + "x.png/") << "x.png" << QString();
    QTest::newRow("name with a fault")
            << QStringList({"x.png", maps + "x.png"}) << "../x.png" << QString();
}

void DetailsPanelTest::resolvedPictures()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(QString, resolved);
    const GameFolder game;
    const Entries made(game.path(), entries, pictureBytes(coopPicture));
    const QDir maps(game.mapsPath());
    // Compared in canonical form, with links resolved, since the game folder may itself be reached
    // through a link. canonicalFilePath() is empty for a file that doesn't exist, so a row that
    // expects a picture needs its entry to be created first, as it is above.
    const QString expected = resolved.isEmpty()
            ? QString()
            : QFileInfo(QDir(game.path()).filePath(resolved)).canonicalFilePath();
    QCOMPARE(resolvePictureFile(maps, name), expected);
    QCOMPARE(made.fifoReaders(), 0);
}

void DetailsPanelTest::modeRows_data()
{
    QTest::addColumn<bool>("withCatalogue");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("campaigns");
    // The counts are the campaigns writeCatalogue puts under each mode. The last row uses a
    // smaller folder instead, to have a mode without campaigns.
    QTest::newRow("Cooperative, 2") << true << "Cooperative" << 2;
    QTest::newRow("Versus, 3") << true << "Versus" << 3;
    QTest::newRow("Survival, 2") << true << "Survival" << 2;
    QTest::newRow("Versus, 0") << false << "Versus" << 0;
}

void DetailsPanelTest::modeRows()
{
    QFETCH(bool, withCatalogue);
    QFETCH(QString, mode);
    QFETCH(int, campaigns);
    const GameFolder game;
    if (withCatalogue) {
        writeCatalogue(game);
    } else {
        // Even the small folder needs "Coop Campaign" with its picture, because the test clicks
        // that row first whichever folder is used.
        game.writeMapsFile(QStringLiteral("coop.launcher"),
                           "Coop Campaign\ncooperative\n\n\ncoop.png\nT\nm\n");
        game.writeMapsFile(QStringLiteral("coop.png"), pictureBytes(coopPicture));
    }
    const StartedWindow started(game.path());
    const Panel panel(started.window());

    // A campaign first, so that its picture and the enabled Launch are undone.
    started.click(QStringLiteral("Cooperative/Coop Campaign"));
    QVERIFY(panel.launch->isEnabled());
    QCOMPARE(panel.image->pixmap().size(), coopPicture);

    // From here on the state left by the campaign must be undone: the picture gives way to the
    // prompt and Launch is disabled again.
    started.click(mode);
    QCOMPARE(panel.information->text(),
             QStringLiteral("Mode: %1\nNumber of Campaigns: %2").arg(mode).arg(campaigns));
    QCOMPARE(panel.image->text(), QStringLiteral("Select a map"));
    QVERIFY(panel.image->pixmap().isNull());
    QVERIFY(!panel.launch->isEnabled());
    QVERIFY(started.catcher().boxes().isEmpty());
}

void DetailsPanelTest::campaignAndMapRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("information");
    // The default QSize() is -1 by -1 and so invalid, which sets it apart from the size of a real
    // picture.
    QTest::addColumn<QSize>("picture"); // invalid: no picture
    const QString coop = QStringLiteral("Creator: Coop Maker\nURL: http://coop.example");
    const QString versus = QStringLiteral("Creator: Versus Maker\nURL: http://v.example");
    QTest::newRow("campaign") << "Cooperative/Coop Campaign" << coop << coopPicture;
    QTest::newRow("its map") << "Cooperative/Coop Campaign/C2 Map" << coop << coopPicture;
    QTest::newRow("picture in a subfolder") << "Versus/V One/V1 Map" << versus << versusPicture;
    QTest::newRow("format told by the content")
            << "Survival/S One"
            << "Creator: Survivor\nURL: http://s.example" << survivalPicture;
    // A picture that is named but missing gives the same empty image as no picture named, and no
    // message box.
    QTest::newRow("missing picture") << "Versus/V Two"
                                     << "Creator: Nobody\nURL: " << QSize();
    QTest::newRow("no picture named") << "Survival/Plain"
                                      << "Creator: \nURL: " << QSize();
}

void DetailsPanelTest::campaignAndMapRows()
{
    QFETCH(QString, row);
    QFETCH(QString, information);
    QFETCH(QSize, picture);
    const CatalogueWindow opened;
    const StartedWindow &started = opened.started;
    const Panel &panel = opened.panel;
    // Launch starts out disabled, so finding it enabled below is the work of the click.
    QVERIFY(!panel.launch->isEnabled());

    started.click(row);
    QVERIFY(panel.launch->isEnabled());
    QCOMPARE(panel.information->text(), information);
    // A null pixmap has the size 0 by 0 while the column holds -1 by -1 for no picture, hence the
    // conversion.
    QCOMPARE(panel.image->pixmap().size(), picture.isValid() ? picture : QSize(0, 0));
    // The prompt "Select a map" has to go even when there is no picture to put in its place.
    QCOMPARE(panel.image->text(), QString());
    QVERIFY(started.catcher().boxes().isEmpty());
}

void DetailsPanelTest::rowsNamedLikeAMode_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("information");
    QTest::addColumn<QStringList>("disabled");
    // Both rows get the text of a mode row instead of a creator and URL. The number is that of the
    // entries below the clicked row: two maps for the campaign, and none for the map, although the
    // Cooperative mode itself has two campaigns.
    QTest::newRow("campaign named Survival under Cooperative")
            << "Cooperative/Survival"
            << "Mode: Survival\nNumber of Campaigns: 2" << QStringList({"Infected"});
    QTest::newRow("map named Cooperative under Versus")
            << "Versus/V One/Cooperative"
            << "Mode: Cooperative\nNumber of Campaigns: 0"
            << QStringList({"Advanced", "Easy", "Impossible"});
}

void DetailsPanelTest::rowsNamedLikeAMode()
{
    QFETCH(QString, row);
    QFETCH(QString, information);
    QFETCH(QStringList, disabled);
    const CatalogueWindow opened;
    const StartedWindow &started = opened.started;
    const Panel &panel = opened.panel;
    // Enables Launch first, so that the check after the second click shows it being disabled by
    // that click.
    started.click(QStringLiteral("Cooperative/Coop Campaign"));
    QVERIFY(panel.launch->isEnabled());

    started.click(row);
    QCOMPARE(panel.information->text(), information);
    QCOMPARE(panel.image->text(), QStringLiteral("Select a map"));
    QVERIFY(!panel.launch->isEnabled());
    // The rules still follow the top-level row, not the row's own name.
    QCOMPARE(panel.radioNames(false), disabled);
}

void DetailsPanelTest::modeRules_data()
{
    // The steps run in order, and the two lists describe the buttons after the last one.
    // Cooperative disables Infected, Versus disables the difficulties other than Normal, and
    // Survival disables both sets. A choice that becomes disabled falls back to Normal or Random.
    QTest::addColumn<QStringList>("steps"); // "click <row>" or "check <button>"
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("disabled");
    const QStringList noDifficulty = {"Advanced", "Easy", "Impossible"};
    const QStringList noDifficultyNorInfected = {"Advanced", "Easy", "Impossible", "Infected"};

    QTest::newRow("start") << QStringList() << QStringList({"Normal", "Random"}) << QStringList();
    QTest::newRow("Infected under Versus, then Cooperative")
            << QStringList(
                       {"click Versus/V One", "check Infected", "click Cooperative/Coop Campaign"})
            << QStringList({"Normal", "Random"}) << QStringList({"Infected"});
    QTest::newRow("Infected under Versus, then Survival")
            << QStringList({"click Versus/V One", "check Infected", "click Survival/S One"})
            << QStringList({"Normal", "Random"}) << noDifficultyNorInfected;
    QTest::newRow("Infected stays within Versus")
            << QStringList({"click Versus/V One", "check Infected", "click Versus/V Two"})
            << QStringList({"Infected", "Normal"}) << noDifficulty;
    QTest::newRow("Impossible under Cooperative, then Versus") << QStringList(
            {"click Cooperative/Coop Campaign", "check Impossible", "click Versus/V One/V1 Map"})
                                                               << QStringList({"Normal", "Random"})
                                                               << noDifficulty;
    // The fallback is not undone: Versus turns Impossible into Normal, and going back to
    // Cooperative enables Impossible again without checking it.
    QTest::newRow("Impossible under Cooperative, then Versus, then Cooperative")
            << QStringList({"click Cooperative/Coop Campaign", "check Impossible",
                            "click Versus/V One/V1 Map", "click Cooperative/Coop Campaign"})
            << QStringList({"Normal", "Random"}) << QStringList({"Infected"});
    QTest::newRow("Impossible under Cooperative, then Survival")
            << QStringList({"click Cooperative/Coop Campaign", "check Impossible",
                            "click Survival/S One"})
            << QStringList({"Normal", "Random"}) << noDifficultyNorInfected;
    // Advanced and Zoey survive the map row of the same mode. V Two then replaces Advanced by
    // Normal but leaves the character alone, and Bill, chosen there, outlasts the change to
    // Survival.
    QTest::newRow("choices still allowed stay checked")
            << QStringList({"click Cooperative/Coop Campaign", "check Advanced", "check Zoey",
                            "click Cooperative/Coop Campaign/C1 Map", "click Versus/V Two",
                            "check Bill", "click Survival/S One"})
            << QStringList({"Bill", "Normal"}) << noDifficultyNorInfected;
    QTest::newRow("mode rows apply the rules")
            << QStringList({"click Versus", "check Infected", "click Survival"})
            << QStringList({"Normal", "Random"}) << noDifficultyNorInfected;
    QTest::newRow("map rows take the mode two levels up") << QStringList(
            {"click Cooperative/Coop Campaign", "check Easy", "click Versus/V One/V1 Map"})
                                                          << QStringList({"Normal", "Random"})
                                                          << noDifficulty;
    // The row lies under Cooperative, so Infected is given up and Impossible can still be checked.
    // Under the rules of Survival that last step would fail.
    QTest::newRow("a row named like a mode takes its top-level row's mode")
            << QStringList({"click Versus/V One", "check Infected", "click Cooperative/Survival",
                            "check Impossible"})
            << QStringList({"Impossible", "Random"}) << QStringList({"Infected"});
}

void DetailsPanelTest::modeRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, disabled);
    const CatalogueWindow opened;
    const StartedWindow &started = opened.started;
    const Panel &panel = opened.panel;

    for (const QString &step : steps) {
        // Takes everything after the first space, so a row path that has spaces of its own, such
        // as "Cooperative/Coop Campaign", stays in one piece.
        const QString target = step.section(u' ', 1);
        if (step.startsWith(QStringLiteral("click "))) {
            started.click(target);
            continue;
        }
        auto *radio = started.window().findChild<QRadioButton *>(target + "RadioButton");
        QVERIFY2(radio, qPrintable(step));
        // Aims near the left edge, at the indicator. The middle of the widget may lie beyond a
        // short text, where a radio button doesn't react.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        // A click on a disabled button has no effect, so this catches a step that the current mode
        // doesn't allow.
        QVERIFY2(radio->isChecked(), qPrintable(step));
    }
    QCOMPARE(panel.radioNames(true), checked);
    QCOMPARE(panel.radioNames(false), disabled);
    // The rules work on single buttons; the group boxes around them stay enabled in all modes.
    for (const QGroupBox *group : panel.groups)
        QVERIFY(group->isEnabled());
    QVERIFY(started.catcher().boxes().isEmpty());
}

void DetailsPanelTest::hostilePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries"); // below the game folder
    // Whether the picture would be shown if the name were joined to the maps
    // folder unchecked: the fixture leaves something to reach.
    QTest::addColumn<bool>("reachable");
    const QString maps = QStringLiteral("left4dead/maps/");
    // The game folder's path is known only once the test runs, so %game% holds its place until
    // then.
    QTest::newRow("absolute") << "%game%/outside.png" << QStringList("outside.png") << true;
    QTest::newRow("UNC, Unix style") << "//host/x.png" << QStringList() << false;
    // The maps folder is left4dead/maps, so "../x.png" leads to left4dead/x.png, which is where
    // the picture is put. The next row goes through "a/" and needs that folder to exist, as some
    // systems look up each component on the way.
    QTest::newRow("parent") << "../x.png" << QStringList("left4dead/x.png") << true;
    QTest::newRow("parent within")
            << "a/../../x.png" << QStringList({maps + "a/", "left4dead/x.png"}) << true;
}

void DetailsPanelTest::hostilePictures()
{
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    QFETCH(bool, reachable);
    const GameFolder game;
    name.replace(QStringLiteral("%game%"), game.path());
    const Entries made(game.path(), entries, pictureBytes(coopPicture));
    // The name under test stands on the picture line of an otherwise ordinary campaign, and so
    // takes the same way into the window as a name in a user's file.
    game.writeMapsFile(QStringLiteral("a.launcher"),
                       "Hostile\ncooperative\nc\nu\n" + name.toUtf8() + "\nT\nm\n");
    game.writeMapsFile(QStringLiteral("b.launcher"), "Fine\ncooperative\nc\nu\nfine.png\nT\nm\n");
    game.writeMapsFile(QStringLiteral("fine.png"), pictureBytes(versusPicture));
    // absoluteFilePath() leaves an absolute name as it is and joins a relative one to the maps
    // folder. Loading the result directly proves that the refusal below isn't just a missing file.
    if (!entries.join(u' ').contains(u'|'))
        QCOMPARE(!QPixmap(QDir(game.mapsPath()).absoluteFilePath(name)).isNull(), reachable);

    const StartedWindow started(game.path());
    const Panel panel(started.window());
    // Shows a good picture first. An empty image after the next click then means that the old
    // picture was removed, not that there had been none.
    started.click(QStringLiteral("Cooperative/Fine"));
    QCOMPARE(panel.image->pixmap().size(), versusPicture);
    started.click(QStringLiteral("Cooperative/Hostile"));
    QVERIFY(panel.image->pixmap().isNull());
    QCOMPARE(panel.image->text(), QString());
    // A refused name costs the campaign its picture but not the ability to be launched.
    QVERIFY(panel.launch->isEnabled());
    QVERIFY(started.catcher().boxes().isEmpty());
    QCOMPARE(made.fifoReaders(), 0);
}

void DetailsPanelTest::mapsFolderLostAfterStart_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("pictureFirst");
    QTest::newRow("maps removed, a picture shown") << "left4dead/maps" << true;
    // Removing left4dead takes the maps folder inside it away as well, so the same box is
    // expected.
    QTest::newRow("left4dead removed, a picture shown") << "left4dead" << true;
    QTest::newRow("maps removed, nothing shown yet") << "left4dead/maps" << false;
}

void DetailsPanelTest::mapsFolderLostAfterStart()
{
    QFETCH(QString, removed);
    QFETCH(bool, pictureFirst);
    const CatalogueWindow opened;
    const StartedWindow &started = opened.started;
    const Panel &panel = opened.panel;
    if (pictureFirst) {
        started.click(QStringLiteral("Cooperative/Coop Campaign"));
        QCOMPARE(panel.image->pixmap().size(), coopPicture);
    }
    // The window has read its catalogue by now, so the rows are still there to click after the
    // folder is gone.
    QVERIFY(QDir(QDir(opened.game.path()).filePath(removed)).removeRecursively());

    const QString incorrect = errorBox(QStringLiteral("Incorrect Left 4 Dead folder"));
    started.click(QStringLiteral("Versus/V One/V1 Map"));
    QCOMPARE(started.catcher().described(), QStringList(incorrect));
    QVERIFY(panel.launch->isEnabled());
    QCOMPARE(panel.information->text(),
             QStringLiteral("Creator: Versus Maker\nURL: http://v.example"));
    // The image is left as it was, whether that is the earlier picture or the starting prompt,
    // while the text and Launch already belong to the new row.
    if (pictureFirst)
        QCOMPARE(panel.image->pixmap().size(), coopPicture);
    else
        QCOMPARE(panel.image->text(), QStringLiteral("Select a map"));
    // The mode rules come after the box.
    QCOMPARE(panel.radioNames(false), QStringList({"Advanced", "Easy", "Impossible"}));

    // Every click on a campaign or map row, and none on a mode row.
    started.click(QStringLiteral("Survival/S One"));
    started.click(QStringLiteral("Survival"));
    // The list still holds the box of the first click. S One adds the second one and the Survival
    // mode row adds none, which makes two.
    QCOMPARE(started.catcher().described(), QStringList({incorrect, incorrect}));
    QVERIFY(!panel.launch->isEnabled());
}

QUORVANE_TEST_MAIN(DetailsPanelTest, nullptr)
