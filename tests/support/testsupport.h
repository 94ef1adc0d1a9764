// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TESTSUPPORT_H
#define QUORVANE_TESTSUPPORT_H

// Test support for tests that build widgets; it includes the core part.

#include "coresupport.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// What a message box showed before the catcher closed it.
struct CaughtBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString parentName;
};

// While it lives, closes every modal message box as soon as its event loop
// runs and records what it showed, so that no test blocks on a box.
class BoxCatcher : public QObject
{
public:
    // `onCaught` hears of each box right after it is closed.
    explicit BoxCatcher(std::function<void(const CaughtBox &)> onCaught = {});
    const QList<CaughtBox> &boxes() const { return caught; }
    // One line a box, as a child process reports them to its parent.
    static QString describe(const CaughtBox &box);
    // Every box caught so far, described.
    QStringList described() const;

private:
    void closeActiveBox();
    std::function<void(const CaughtBox &)> onCaught;
    QTimer poll;
    QList<CaughtBox> caught;
};

// The program's error box with `text`, described as BoxCatcher does.
QString errorBox(const QString &text);

class QWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Shows `window` and waits until it is exposed, within windowEventBound.
bool showExposed(QWidget *window);

// Three launcher files in `game`'s maps folder (pictures named, not written).
// The tree, all rows collapsed at the start:
//   Cooperative: Ashfall Ridge (maps Ash Road, Ash Summit), Broken Bridges (1 map)
//   Versus:      Harbor Lights (maps HL Pier, HL Drydock)
//   Survival:    nothing
void writeThreeCampaigns(const GameFolder &game);

// Waits until `window` is the active window, within windowEventBound.
bool waitForActive(QWidget *window);

// Where a user clicks a row of the tree, in its viewport: on the text of
// column 0 (the only column in view), after scrolling the row into view.
QPoint rowTextPoint(QTreeWidget *tree, QTreeWidgetItem *item);

// Clicks a row of the tree as a user does, at rowTextPoint.
void clickRow(QTreeWidget *tree, QTreeWidgetItem *item);

// Double-clicks a row there, in the events Qt gives a widget for it: press,
// release, press, double-click, release.
void doubleClickRow(QTreeWidget *tree, QTreeWidgetItem *item);

// The row reached from the top level by column-0 texts, such as
// "Versus/Harbor Run/Chapter 1"; the first match at each level. Null if none.
QTreeWidgetItem *findRow(const QTreeWidget *tree, const QString &path);

// The texts of every column a row has.
QStringList rowColumns(const QTreeWidgetItem *row);

// The column-0 texts of a row's children.
QStringList childNames(const QTreeWidgetItem *row);

// The whole tree, a line a row: indented by depth, the columns the row has
// joined by '|'.
QStringList treeLines(const QTreeWidget *tree);

class Widget;

// The catalogue's tree in the program's window.
QTreeWidget *campaignTree(const QWidget &window);

// The program's window, constructed in `gameFolder` as the working folder,
// which stays switched while the object lives, with every box caught; shown
// and exposed, or laid out as if shown but never on the display (OffScreen:
// a reference beside the real program, which must not take its clicks).
class StartedWindow
{
public:
    enum Placement { OnScreen, OffScreen };
    explicit StartedWindow(const QString &gameFolder, Placement placement = OnScreen);
    ~StartedWindow();
    QWidget &window() const;
    QTreeWidget *tree() const;
    const BoxCatcher &catcher() const { return boxes; }
    // Clicks the row at `path` (see findRow), which must exist.
    void click(const QString &path) const;

private:
    WorkingFolder here;
    BoxCatcher boxes;
    std::unique_ptr<Widget> widget;
};

// What a child process does: build a Widget as the program does, with every
// box caught and printed as "box: ..." and the steps "constructed" and
// "shown" printed as they are reached. Then `action`, when given, runs with
// the mode and the shown window and its result is the exit code.
using ChildAction = int (*)(const QString &mode, Widget &window);
int childMain(int argc, char **argv, ChildAction action);

// The child action of a suite's platform part (see QUORVANE_PLATFORM_TESTS),
// where only that part starts children; QUORVANE_PLATFORM_CHILD_ACTION(action)
// there sets it.
extern ChildAction platformChildAction;
struct PlatformChildAction
{
    explicit PlatformChildAction(ChildAction action) { platformChildAction = action; }
};
#define QUORVANE_PLATFORM_CHILD_ACTION(action)                                                     \
    static const PlatformChildAction platformChild(action)

// A test main that also serves as the child process of runChild, running
// makeSuite<TestObject>().
#define QUORVANE_TEST_MAIN(TestObject, childAction)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (argc > 2 && qstrcmp(argv[1], "--child") == 0)                                          \
            return childMain(argc, argv, platformChildAction ? platformChildAction : childAction); \
        QApplication app(argc, argv);                                                              \
        const std::unique_ptr<QObject> test = makeSuite<TestObject>();                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(test.get(), argc, argv);                                               \
    }

#endif
