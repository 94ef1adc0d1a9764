// SPDX-License-Identifier: MIT
// Installing from the window: a drop of downloaded files, the one question
// with its buttons' roles, nothing written unless it is answered yes, and the
// installed campaign's row current afterwards.
#include "missionsupport.h"
#include "testsupport.h"
#include "vpkpack.h"
#include "widget.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A box as the answerer saw it.
struct SeenBox
{
    QString title;
    QString text;
    QString informative;
    QList<std::pair<QString, QMessageBox::ButtonRole>> buttons;
    QString escape; // the escape button's text
};

// Answers every message box: presses its button of `role`, or Escape.
class BoxAnswerer : public QObject
{
public:
    enum Answer { Accept, Reject, Escape };
    explicit BoxAnswerer(Answer answer)
        : answer(answer)
    {
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, &BoxAnswerer::answerBox);
        poll.start();
    }
    QList<SeenBox> seen;

private:
    void answerBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenBox saw {box->windowTitle(), box->text(), box->informativeText(), {}, {}};
        for (QAbstractButton *button : box->buttons())
            saw.buttons.append({button->text(), box->buttonRole(button)});
        saw.escape = box->escapeButton() ? box->escapeButton()->text() : QString();
        seen.append(saw);
        if (answer == Escape) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const QMessageBox::ButtonRole wanted
                = answer == Accept ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == wanted || box->buttons().size() == 1) {
                button->click();
                return;
            }
        }
    }
    Answer answer;
    QTimer poll;
};

// Drops `paths` on `window` as a file manager does.
void drop(QWidget &window, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPointF at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
    QVERIFY(dropped.isAccepted());
}

} // namespace

class InstallWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void droppedAddonInstalledAfterYes();
    void answersThatWriteNothing_data();
    void answersThatWriteNothing();
    void nothingToInstall();
    void cancelWhileInstalling();
    void deleteMovesAnAddonToTheTrash_data();
    void deleteMovesAnAddonToTheTrash();

private:
    TemporaryFolder data;
    std::optional<GameFolder> game;
    std::optional<TemporaryFolder> download;
    QByteArray pack;
};

void InstallWindowTest::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("share"))));
    pack = vpkPack(addonFiles(QStringLiteral("frost.txt"),
                              missionText("Frost", "coop=fr_one,fr_two", "Frostline Depot")));
}

void InstallWindowTest::init()
{
    game.emplace();
    game->writeMapsFile(QStringLiteral("quiet.launcher"), quietLauncher);
    download.emplace();
    writeFile(download->filePath(QStringLiteral("Frost/frost.vpk")), pack);
    writeFile(download->filePath(QStringLiteral("Frost/readme.txt")), "Have fun\n");
}

void InstallWindowTest::droppedAddonInstalledAfterYes()
{
    const WorkingFolder here(game->path());
    Widget window;
    QVERIFY(showExposed(&window));
    BoxAnswerer answerer(BoxAnswerer::Accept);
    drop(window, {download->filePath(QStringLiteral("Frost"))});
    const QString installed = game->path() + QStringLiteral("/left4dead/addons/frost.vpk");
    QVERIFY(waitUntil(windowEventBound, [&] { return QFileInfo::exists(installed); }));
    QCOMPARE(answerer.seen.size(), 1);
    const SeenBox &question = answerer.seen.first();
    QCOMPARE(question.title, QStringLiteral("Install"));
    QVERIFY2(question.text.contains(u"Frostline Depot: into left4dead/addons"),
             qPrintable(question.text));
    QVERIFY2(question.informative.contains(u"readme.txt (not game content)"),
             qPrintable(question.informative));
    QCOMPARE(question.buttons,
             (QList<std::pair<QString, QMessageBox::ButtonRole>> {
                     {"Install", QMessageBox::AcceptRole}, {"Cancel", QMessageBox::RejectRole}}));
    QCOMPARE(question.escape, QStringLiteral("Cancel"));
    QFile file(installed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pack);
    // Read again, its row current and the panel showing it.
    QTreeWidget *tree = campaignTree(window);
    QVERIFY(waitUntil(windowEventBound, [&] { return tree->currentItem() != nullptr; }));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Frostline Depot"));
    QCOMPARE(tree->currentItem()->parent()->text(0), QStringLiteral("Cooperative"));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("LaunchButton"))->isEnabled());
}

void InstallWindowTest::answersThatWriteNothing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel") << int(BoxAnswerer::Reject);
    QTest::newRow("Escape") << int(BoxAnswerer::Escape);
}

void InstallWindowTest::answersThatWriteNothing()
{
    QFETCH(int, answer);
    const WorkingFolder here(game->path());
    Widget window;
    QVERIFY(showExposed(&window));
    BoxAnswerer answerer {BoxAnswerer::Answer(answer)};
    window.installOffered({download->filePath(QStringLiteral("Frost"))});
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!QFileInfo::exists(game->path() + QStringLiteral("/left4dead/addons")));
}

void InstallWindowTest::nothingToInstall()
{
    const WorkingFolder here(game->path());
    Widget window;
    QVERIFY(showExposed(&window));
    BoxAnswerer answerer(BoxAnswerer::Accept);
    window.installOffered({download->filePath(QStringLiteral("Frost/readme.txt"))});
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen.first().text,
             QStringLiteral("Nothing to install: no campaign that Left 4 Dead can play was "
                            "found.\n\nLeft out:\nreadme.txt (not game content)"));
    QCOMPARE(QDir(game->path() + QStringLiteral("/left4dead"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList("maps"));
}

// An install that takes long shows its progress; Cancel there undoes it all.
// The sample's map is 60 MiB packed with bzip2, which unpacks it at about
// 40 MiB a second here: seconds, where the dialog shows after half a second.
void InstallWindowTest::cancelWhileInstalling()
{
    // Absolute before the working folder changes: on Windows it names a drive.
    const QString archive = QFileInfo(QDir(QStringLiteral(QUORVANE_ARCHIVE_SAMPLES))
                                              .filePath(QStringLiteral("slow.zip")))
                                    .absoluteFilePath();
    const WorkingFolder here(game->path());
    Widget window;
    QVERIFY(showExposed(&window));
    const QMap<QString, QByteArray> before = folderTree(game->path());
    BoxAnswerer answerer(BoxAnswerer::Accept);
    QString label;
    QStringList buttons;
    QTimer cancel;
    cancel.setInterval(0);
    connect(&cancel, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!progress || !progress->isVisible())
            return;
        label = progress->labelText();
        for (QPushButton *button : progress->findChildren<QPushButton *>())
            buttons.append(button->text());
        cancel.stop();
        progress->findChild<QPushButton *>()->click();
    });
    cancel.start();
    window.installOffered({archive});
    QCOMPARE(label, QStringLiteral("Installing..."));
    QCOMPARE(buttons, QStringList(QStringLiteral("Cancel")));
    // The question alone: a cancelled install says nothing more.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(folderTree(game->path()), before);
}

void InstallWindowTest::deleteMovesAnAddonToTheTrash_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("removed");
    QTest::newRow("an add-on's campaign, yes")
            << "Cooperative/Frostline Depot" << int(BoxAnswerer::Accept) << true << true;
    QTest::newRow("an add-on's map, yes")
            << "Cooperative/Frostline Depot/fr_two" << int(BoxAnswerer::Accept) << true << true;
    QTest::newRow("an add-on's campaign, Cancel")
            << "Cooperative/Frostline Depot" << int(BoxAnswerer::Reject) << true << false;
    QTest::newRow("a launcher file's campaign")
            << "Cooperative/Quiet Cove" << int(BoxAnswerer::Accept) << false << false;
    QTest::newRow("a mode row") << "Cooperative" << int(BoxAnswerer::Accept) << false << false;
    QTest::newRow("the game's own campaign")
            << "Cooperative/Own Run" << int(BoxAnswerer::Accept) << false << false;
}

// Delete on an add-on's row asks, then moves its pack to the trash and reads
// the catalogue again; other rows are not removed so.
void InstallWindowTest::deleteMovesAnAddonToTheTrash()
{
    QFETCH(QString, row);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, removed);
    const QString addon
            = writeAddon(game->path(), QStringLiteral("frost.vpk"),
                         addonFiles(QStringLiteral("frost.txt"),
                                    missionText("Frost", "coop=fr_one,fr_two", "Frostline Depot")));
    writeFile(game->path() + QStringLiteral("/left4dead/pak01_dir.vpk"),
              vpkPack({{QStringLiteral("missions/own.txt"),
                        missionText("Own", "coop=o1", "Own Run")}}));
    const WorkingFolder here(game->path());
    Widget window;
    QVERIFY(showExposed(&window));
    QTreeWidget *tree = campaignTree(window);
    QTreeWidgetItem *chosen = findRow(tree, row);
    QVERIFY(chosen);
    tree->setCurrentItem(chosen);
    tree->setFocus();
    BoxAnswerer answerer {BoxAnswerer::Answer(answer)};
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(answerer.seen.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(answerer.seen.first().title, QStringLiteral("Remove"));
        QCOMPARE(answerer.seen.first().text,
                 QStringLiteral("Move the add-on frost.vpk to the trash?\n\nFrostline Depot"));
        QCOMPARE(answerer.seen.first().escape, QStringLiteral("Cancel"));
    }
    QCOMPARE(QFileInfo::exists(addon), !removed);
    QCOMPARE(findRow(tree, QStringLiteral("Cooperative/Frostline Depot")) != nullptr, !removed);
    QVERIFY(findRow(tree, QStringLiteral("Cooperative/Quiet Cove")));
    QVERIFY(findRow(tree, QStringLiteral("Cooperative/Own Run")));
}

QUORVANE_TEST_MAIN(InstallWindowTest, nullptr)
#include "tst_installwindow.moc"
