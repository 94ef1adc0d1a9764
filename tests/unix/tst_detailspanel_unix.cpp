// SPDX-License-Identifier: MIT
// The details panel's rows with links, FIFOs, devices and names Windows does
// not allow (holding \, : or a control character), which Unix folders hold.
#include "tst_detailspanel.h"

#include "testsupport.h"

#include <QTest>

class DetailsPanelUnixTest : public DetailsPanelTest
{
    Q_OBJECT

protected slots:
    void resolvedPictures_data();
    void hostilePictures_data();
};

void DetailsPanelUnixTest::resolvedPictures_data()
{
    DetailsPanelTest::resolvedPictures_data();
    const QString maps = QStringLiteral("left4dead/maps/");
    QTest::newRow("link inside") << QStringList({maps + "x.png", maps + "l.png -> x.png"})
                                 << "l.png" << maps + "x.png";
    QTest::newRow("link out") << QStringList({"x.png", maps + "l.png -> ../../x.png"}) << "l.png"
                              << QString();
    QTest::newRow("link out, to the game folder")
            << QStringList({maps + "l -> ../.."}) << "l/x.png" << QString();
    QTest::newRow("dangling link")
            << QStringList(maps + "l.png -> gone.png") << "l.png" << QString();
    QTest::newRow("link to a device")
            << QStringList(maps + "l.png -> /dev/null") << "l.png" << QString();
    QTest::newRow("FIFO") << QStringList(maps + "f.png|") << "f.png" << QString();
    QTest::newRow("link to a FIFO")
            << QStringList({maps + "f|", maps + "l.png -> f"}) << "l.png" << QString();
    // A sibling folder whose name starts like the maps folder's.
    QTest::newRow("sibling sharing the prefix") << QStringList(
            {"left4dead/maps2/", "left4dead/maps2/x.png", maps + "l.png -> ../maps2/x.png"})
                                                << "l.png" << QString();
}

void DetailsPanelUnixTest::hostilePictures_data()
{
    DetailsPanelTest::hostilePictures_data();
    const QString maps = QStringLiteral("left4dead/maps/");
    QTest::newRow("UNC, Windows style")
            << "\\\\host\\share\\x.png" << QStringList(maps + "\\\\host\\share\\x.png") << true;
    QTest::newRow("drive-relative") << "C:x.png" << QStringList(maps + "C:x.png") << true;
    QTest::newRow("drive") << "C:/x.png" << QStringList({maps + "C:/", maps + "C:/x.png"}) << true;
    QTest::newRow("parent, Windows style")
            << "..\\x.png" << QStringList(maps + "..\\x.png") << true;
    QTest::newRow("control character") << "x\x01.png" << QStringList(maps + "x\x01.png") << true;
    QTest::newRow("link out of the maps folder")
            << "out.png" << QStringList({"outside.png", maps + "out.png -> ../../outside.png"})
            << true;
    QTest::newRow("FIFO") << "fifo.png" << QStringList(maps + "fifo.png|") << false;
    QTest::newRow("link to a FIFO")
            << "l.png" << QStringList({maps + "fifo|", maps + "l.png -> fifo"}) << false;
}

QUORVANE_PLATFORM_TESTS(DetailsPanelUnixTest);
#include "tst_detailspanel_unix.moc"
