// SPDX-License-Identifier: MIT
// The game in the working folder below a folder whose name is not valid
// UTF-8 (a Latin-1 byte, as an older system or a copied archive leaves):
// Qt's text of that folder's absolute path is lossy, so everything the
// program opens there must go through paths relative to the working folder.
#include "expectedarguments.h"
#include "testsupport.h"
#include "widget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// "Spiel-é" in Latin-1: the last byte is no UTF-8.
static const QByteArray folderName("Spiel-\xe9");

static const QSize pictureSize(64, 48);

// The child: reports the campaign rows, clicks the campaign and reports the
// picture it shows, then presses Launch, which ends it.
static int visitAndLaunch(const QString &, Widget &window)
{
    QTreeWidget *tree = campaignTree(window);
    for (int mode = 0; mode < tree->topLevelItemCount(); ++mode) {
        const QTreeWidgetItem *modeRow = tree->topLevelItem(mode);
        for (const QString &name : childNames(modeRow))
            reportToParent(QStringLiteral("row: ") + modeRow->text(0) + u'/' + name);
    }
    QTreeWidgetItem *campaign = findRow(tree, QStringLiteral("Cooperative/Fennel Lock"));
    if (!campaign)
        return 1;
    clickRow(tree, campaign);
    const QPixmap picture
            = window.findChild<QLabel *>(QStringLiteral("CampaignImageLabel"))->pixmap();
    reportToParent(QStringLiteral("picture: %1x%2").arg(picture.width()).arg(picture.height()));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("LaunchButton")),
                      Qt::LeftButton);
    reportToParent(QStringLiteral("open"));
    return 0;
}

// Removes `path` and everything below it by bytes: Qt cannot name the entries
// below a folder that is not valid UTF-8.
static void removeTree(const QByteArray &path)
{
    ::nftw(
            path.constData(),
            [](const char *entry, const struct stat *, int, FTW *) { return ::remove(entry); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

class WorkingFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void campaignPictureAndLaunch();

private:
    QTemporaryDir parent;
    int previous = -1; // the working folder before the test, to return to
};

// Makes the game folder and switches into it by its bytes; the files are
// written through paths relative to it.
void WorkingFolderTest::init()
{
    QVERIFY(parent.isValid());
    const QByteArray game = QFile::encodeName(parent.path()) + '/' + folderName;
    QCOMPARE(::mkdir(game.constData(), 0755), 0);
    previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(previous >= 0);
    QCOMPARE(::chdir(game.constData()), 0);
    // The demo's stand-in, which also keeps the path it was started by.
    QFile stub(stubGamePath());
    QVERIFY(stub.open(QIODevice::ReadOnly));
    QFile standIn(QStringLiteral("left4dead.exe"));
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write(stub.readAll().replace(
            "\nrecord=", "\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/program.txt\"\nrecord="));
    QVERIFY(standIn.setPermissions(standIn.permissions() | QFile::ExeOwner));
    standIn.close();
    QVERIFY(QDir().mkpath(QStringLiteral("left4dead/maps")));
    QFile launcher(QStringLiteral("left4dead/maps/fennel_lock.launcher"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write("Fennel Lock\ncooperative\nLockkeepers\nhttps://example.org/fennel\n"
                   "fennel_lock.png\nThe Lock\nfl_lock\n");
    launcher.close();
    QFile picture(QStringLiteral("left4dead/maps/fennel_lock.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(pictureBytes(pictureSize));
}

void WorkingFolderTest::cleanup()
{
    if (previous >= 0) {
        QCOMPARE(::fchdir(previous), 0);
        ::close(previous);
        previous = -1;
    }
    removeTree(QFile::encodeName(parent.path()) + '/' + folderName);
}

void WorkingFolderTest::campaignPictureAndLaunch()
{
    // The folder's name really is lost in Qt's text of the absolute path.
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/left4dead.exe")));

    const ChildRun run = runChild(QStringLiteral("visit"), QStringLiteral("."));
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.filter(QStringLiteral("box: ")), QStringList());
    QCOMPARE(run.lines.filter(QStringLiteral("row: ")),
             QStringList(QStringLiteral("row: Cooperative/Fennel Lock")));
    QVERIFY(run.lines.contains(
            QStringLiteral("picture: %1x%2").arg(pictureSize.width()).arg(pictureSize.height())));
    QVERIFY2(!run.lines.contains(QStringLiteral("open")), "the press returned");
    const std::optional<QStringList> recorded = waitForRecordIn(QStringLiteral("."));
    QVERIFY2(recorded, "the game did not start");
    QCOMPARE(*recorded, expectedGameArguments("normal", "coop", "fl_lock"));
    // Started by the folder's own bytes and the name, nothing between them.
    char *here = ::getcwd(nullptr, 0);
    QVERIFY(here);
    const QByteArray expected = QByteArray(here) + "/left4dead.exe";
    std::free(here);
    QVERIFY(expected.contains(folderName));
    QFile program(QStringLiteral("program.txt"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), expected);
}

QUORVANE_TEST_MAIN(WorkingFolderTest, visitAndLaunch)

#include "tst_workingfolder.moc"
