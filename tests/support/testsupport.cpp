// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include "widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>

#include <functional>

BoxCatcher::BoxCatcher(std::function<void(const CaughtBox &)> onCaught)
    : onCaught(std::move(onCaught))
{
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, &BoxCatcher::closeActiveBox);
    poll.start();
}

void BoxCatcher::closeActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    CaughtBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
    caught.append(seen);
    box->done(0);
    if (onCaught)
        onCaught(seen);
}

QString BoxCatcher::describe(const CaughtBox &box)
{
    return QStringLiteral("box: icon=%1 title=%2 text=%3 buttons=%4 parent=%5")
            .arg(int(box.icon))
            .arg(box.title, box.text)
            .arg(int(box.buttons))
            .arg(box.parentName);
}

QStringList BoxCatcher::described() const
{
    QStringList lines;
    for (const CaughtBox &box : caught)
        lines.append(describe(box));
    return lines;
}

QString errorBox(const QString &text)
{
    return BoxCatcher::describe({QStringLiteral("Error"), text, QMessageBox::Critical,
                                 QMessageBox::Ok, QStringLiteral("WidgetClass")});
}

bool showExposed(QWidget *window)
{
    window->show();
    QElapsedTimer clock;
    clock.start();
    const bool exposed = QTest::qWaitForWindowExposed(window, windowEventBound.ms());
    noteTime(windowEventBound, clock.elapsed());
    return exposed;
}

bool waitForActive(QWidget *window)
{
    QElapsedTimer clock;
    clock.start();
    const bool active = QTest::qWaitForWindowActive(window, windowEventBound.ms());
    noteTime(windowEventBound, clock.elapsed());
    return active;
}

QPoint rowTextPoint(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QRect row = tree->visualItemRect(item);
    if (!row.isValid())
        qFatal("row %s is not in view", qPrintable(item->text(0)));
    return QPoint(row.left() + 4, row.center().y());
}

void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowTextPoint(tree, item));
}

void doubleClickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    const QPoint point = rowTextPoint(tree, item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, point);
}

QTreeWidgetItem *findRow(const QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *row = tree->invisibleRootItem();
    for (const QString &name : path.split(u'/')) {
        QTreeWidgetItem *parent = row;
        row = nullptr;
        for (int i = 0; i < parent->childCount() && !row; ++i) {
            if (parent->child(i)->text(0) == name)
                row = parent->child(i);
        }
        if (!row)
            return nullptr;
    }
    return row;
}

QStringList rowColumns(const QTreeWidgetItem *row)
{
    QStringList texts;
    for (int column = 0; column < row->columnCount(); ++column)
        texts.append(row->text(column));
    return texts;
}

QStringList childNames(const QTreeWidgetItem *row)
{
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i)
        names.append(row->child(i)->text(0));
    return names;
}

QStringList treeLines(const QTreeWidget *tree)
{
    QStringList lines;
    const std::function<void(const QTreeWidgetItem *, int)> add
            = [&](const QTreeWidgetItem *row, int depth) {
                  lines.append(QString(2 * depth, u' ') + rowColumns(row).join(u'|'));
                  for (int i = 0; i < row->childCount(); ++i)
                      add(row->child(i), depth + 1);
              };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(tree->topLevelItem(i), 0);
    return lines;
}

QTreeWidget *campaignTree(const QWidget &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("CampaignList"));
}

StartedWindow::StartedWindow(const QString &gameFolder, Placement placement)
    : here(gameFolder)
    , widget(std::make_unique<Widget>())
{
    if (placement == OffScreen) {
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->show();
    } else if (!showExposed(widget.get())) {
        qFatal("the window was not shown");
    }
}

StartedWindow::~StartedWindow() = default;

QWidget &StartedWindow::window() const
{
    return *widget;
}

QTreeWidget *StartedWindow::tree() const
{
    return campaignTree(*widget);
}

void StartedWindow::click(const QString &path) const
{
    QTreeWidgetItem *row = findRow(tree(), path);
    if (!row)
        qFatal("no row %s", qPrintable(path));
    clickRow(tree(), row);
}

ChildAction platformChildAction = nullptr;

int childMain(int argc, char **argv, ChildAction action)
{
    const QString mode = QString::fromLocal8Bit(argv[2]);
    QApplication application(argc, argv);
    // Reported as each box closes: the program may end right after one.
    const BoxCatcher catcher(
            [](const CaughtBox &box) { reportToParent(BoxCatcher::describe(box)); });
    Widget window;
    reportToParent(QStringLiteral("constructed"));
    window.show();
    reportToParent(QStringLiteral("shown"));
    return action ? action(mode, window) : 0;
}

void writeThreeCampaigns(const GameFolder &game)
{
    game.writeMapsFile(QStringLiteral("ashfall.launcher"),
                       "Ashfall Ridge\ncooperative\nEmber Works\nhttps://ash.example\nash.png\n"
                       "Ash Road\nar_road\nAsh Summit\nar_summit\n");
    game.writeMapsFile(QStringLiteral("bridges.launcher"),
                       "Broken Bridges\ncooperative\nRiver Crew\nhttps://bridges.example\n"
                       "bridges.png\nBridges\nbb_one\n");
    game.writeMapsFile(QStringLiteral("harbor.launcher"),
                       "Harbor Lights\nversus\nDock Gang\nhttps://harbor.example\nharbor.png\n"
                       "HL Pier\nhl_pier\nHL Drydock\nhl_drydock\n");
}
