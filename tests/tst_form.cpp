// SPDX-License-Identifier: MIT
#include "testsupport.h"
#include "widget.h"
#include "widgetclassform.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

// A stand-in window with the program's slot names, counting calls, so the
// form's by-name connections are seen without the program's own behaviour.
class CountingWindow : public QWidget
{
    Q_OBJECT

public:
    // The counters start at zero and are not reset, so a test compares them with the number of
    // events it has caused so far.
    int itemClicks = 0;
    int launchClicks = 0;
    int currentChanges = 0;
    int doubleClicks = 0;
    // Set by clicks and by double clicks alike. The items belong to the tree, and the pointer is
    // only valid while that tree exists.
    QTreeWidgetItem *lastItem = nullptr;
    // No column has the number -1, so this value means that no click has arrived yet.
    int lastColumn = -1;
    QTreeWidgetItem *lastCurrent = nullptr;

private slots:
    // Qt makes the connection from the name, which is on_, the object name and the signal,
    // together with the parameter types. Renaming the tree or changing the parameters would leave
    // the slot unconnected.
    void on_CampaignList_itemClicked(QTreeWidgetItem *item, int column)
    {
        ++itemClicks;
        lastItem = item;
        lastColumn = column;
    }
    void on_LaunchButton_clicked() { ++launchClicks; }
    // Reports changes of the current row by mouse and by keyboard, unlike itemClicked, which needs
    // the mouse.
    void on_CampaignList_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
    {
        ++currentChanges;
        lastCurrent = current;
    }
    void on_CampaignList_itemDoubleClicked(QTreeWidgetItem *item, int)
    {
        ++doubleClicks;
        lastItem = item;
    }
};

class FormTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The warning filter lasts just for the test
    // function being run, so setting it once for the whole class would not do.
    void init();
    void children_data();
    void children();
    void windowNameAndSize();
    void fontsAndAlignments();
    void treeSettings();
    void windowTitleAndNoState();
    void resizeMovesNothing();
    void radioButtonsExcludeWithinTheirGroup();
    void connectionsByName();

private:
    // Shared by the rows of children() alone, and filled by the first of them to run. The other
    // tests build a window of their own, so their clicks and resizing can't disturb it.
    QWidget window;
    WidgetClassForm form;
};

void FormTest::init()
{
    // A renamed widget or slot would otherwise only warn and leave a slot dead.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal")));
}

void FormTest::children_data()
{
    // Index into the members array of children(). The rows below and that array must stay in the
    // same order, or a row is checked against the wrong widget.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QStringList>("texts");

    const QString window = QStringLiteral("WidgetClass");
    const QString difficulty = QStringLiteral("DifficultyGroupBox");
    const QString character = QStringLiteral("CharacterGroupBox");
    // Geometry is relative to the parent: EasyRadioButton at 20, 20 in a group box at 10, 300
    // appears at 30, 320 in the window. The tree's texts are its four column headers followed by
    // its three mode rows.
    const struct
    {
        const char *name;
        const char *className;
        QString parent;
        QRect geometry;
        QStringList texts; // see shownTexts
    } rows[] = {
            {"CampaignList",
             "QTreeWidget",
             window,
             {10, 70, 251, 221},
             {"Campaign", "Creator", "URL", "File", "Cooperative", "Versus", "Survival"}},
            {"DifficultyGroupBox", "QGroupBox", window, {10, 300, 251, 80}, {"Difficulty"}},
            {"EasyRadioButton", "QRadioButton", difficulty, {20, 20, 84, 18}, {"Easy"}},
            {"NormalRadioButton", "QRadioButton", difficulty, {20, 50, 84, 18}, {"Normal"}},
            {"AdvancedRadioButton", "QRadioButton", difficulty, {140, 20, 84, 18}, {"Advanced"}},
            {"ImpossibleRadioButton",
             "QRadioButton",
             difficulty,
             {140, 50, 84, 18},
             {"Impossible"}},
            {"CharacterGroupBox", "QGroupBox", window, {10, 390, 251, 101}, {"Character"}},
            {"RandomRadioButton", "QRadioButton", character, {20, 20, 84, 18}, {"Random"}},
            {"BillRadioButton", "QRadioButton", character, {20, 50, 84, 18}, {"Bill"}},
            {"InfectedRadioButton", "QRadioButton", character, {140, 20, 84, 18}, {"Infected"}},
            {"FrancisRadioButton", "QRadioButton", character, {140, 50, 84, 18}, {"Francis"}},
            {"ZoeyRadioButton", "QRadioButton", character, {140, 80, 84, 18}, {"Zoey"}},
            {"LouisRadioButton", "QRadioButton", character, {20, 80, 84, 18}, {"Louis"}},
            {"ApplicationTitle", "QLabel", window, {170, 20, 311, 31}, {"Quorvane"}},
            {"LaunchButton", "QPushButton", window, {10, 500, 251, 101}, {"Launch"}},
            {"CampaignInformationLabel", "QLabel", window, {280, 580, 371, 31}, {""}},
            {"CampaignImageLabel", "QLabel", window, {280, 70, 375, 500}, {"Select a map"}},
            {"label", "QLabel", window, {60, 610, 151, 16}, {"Quorvane by Dallowen"}},
    };
    int position = 0;
    // The row's tag is the object name, which children() reads back as the name to expect.
    for (const auto &row : rows)
        QTest::newRow(row.name) << position++ << QString::fromLatin1(row.className) << row.parent
                                << row.geometry << row.texts;
}

// What a child shows as text: a group box its title, a label or button its
// text, the tree its header texts then its top-level rows' texts.
static QStringList shownTexts(const QWidget *widget)
{
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return {box->title()};
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return {label->text()};
    // QAbstractButton is the common base of push buttons and radio buttons, so one branch serves
    // both.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return {button->text()};
    // Stays empty for a widget of another kind, which then fails to match a row that expects text.
    QStringList texts;
    if (const auto *tree = qobject_cast<const QTreeWidget *>(widget)) {
        for (int column = 0; column < tree->columnCount(); ++column)
            texts.append(tree->headerItem()->text(column));
        for (int row = 0; row < tree->topLevelItemCount(); ++row)
            texts.append(tree->topLevelItem(row)->text(0));
    }
    return texts;
}

void FormTest::children()
{
    QFETCH(int, position);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QStringList, texts);

    // setupUi names the window, so an empty name means that the form hasn't been built yet.
    // Building it again for each row would add a second set of children and upset the counts
    // below. A single row can still be run by itself.
    if (window.objectName().isEmpty())
        form.setupUi(&window);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // The record's members in declaration order are the children in creation order.
    QWidget *const members[] = {
            form.CampaignList,        form.DifficultyGroupBox,
            form.EasyRadioButton,     form.NormalRadioButton,
            form.AdvancedRadioButton, form.ImpossibleRadioButton,
            form.CharacterGroupBox,   form.RandomRadioButton,
            form.BillRadioButton,     form.InfectedRadioButton,
            form.FrancisRadioButton,  form.ZoeyRadioButton,
            form.LouisRadioButton,    form.ApplicationTitle,
            form.LaunchButton,        form.CampaignInformationLabel,
            form.CampaignImageLabel,  form.label,
    };
    QWidget *widget = members[position];
    QVERIFY(widget);
    QCOMPARE(widget->objectName(), name);
    // Compares the exact class name, where a cast would also accept a subclass.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // Checked first because the lines below go through the parent without testing it for null.
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(shownTexts(widget), texts);

    // Creation order: among its parent's widget children it stands after
    // every member created before it with the same parent.
    const QList<QWidget *> siblings
            = widget->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QList<QWidget *> expectedOrder;
    for (QWidget *member : members) {
        if (member->parentWidget() == widget->parentWidget())
            expectedOrder.append(member);
    }
    // Reduced to the form's own widgets before comparing, so that a helper widget made by Qt would
    // not disturb the order. The counts that follow are taken from the unfiltered lists.
    QList<QWidget *> actualOrder;
    for (QWidget *sibling : siblings) {
        if (expectedOrder.contains(sibling))
            actualOrder.append(sibling);
    }
    QCOMPARE(actualOrder, expectedOrder);
    // The 18 members divide into 8 directly in the window, 4 difficulties and 6 characters.
    if (widget->parentWidget() == &window)
        QCOMPARE(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 8);
    else
        QCOMPARE(siblings.size(), parentName == QStringLiteral("DifficultyGroupBox") ? 4 : 6);
}

void FormTest::windowNameAndSize()
{
    QWidget fresh;
    WidgetClassForm freshForm;
    freshForm.setupUi(&fresh);
    QCOMPARE(fresh.objectName(), QStringLiteral("WidgetClass"));
    QCOMPARE(fresh.size(), QSize(669, 631));
    // These are the limits of an untouched QWidget: the form sets a starting size but doesn't fix
    // it.
    QCOMPARE(fresh.minimumSize(), QSize(0, 0));
    QCOMPARE(fresh.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // A name given before setupUi is kept; the form supplies its own just for a window without
    // one.
    QWidget named;
    named.setObjectName(QStringLiteral("AlreadyNamed"));
    WidgetClassForm namedForm;
    namedForm.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("AlreadyNamed"));
}

void FormTest::fontsAndAlignments()
{
    QWidget host;
    WidgetClassForm f;
    f.setupUi(&host);

    // Built from the application's font with nothing but the point size changed, so the test
    // doesn't depend on which font the system provides.
    QFont title = QApplication::font();
    title.setPointSize(18);
    QFont picture = QApplication::font();
    picture.setPointSize(14);
    QCOMPARE(f.ApplicationTitle->font(), title);
    QCOMPARE(f.CampaignImageLabel->font(), picture);
    // 0x84 is Qt::AlignHCenter, 0x04, together with Qt::AlignVCenter, 0x80.
    QCOMPARE(int(f.ApplicationTitle->alignment()), 0x84);
    QCOMPARE(int(f.CampaignImageLabel->alignment()), 0x84);

    // Every other child keeps the default font and alignment.
    for (QWidget *plain : host.findChildren<QWidget *>()) {
        // The recursive search also finds widgets that Qt creates inside the tree, such as its
        // viewport and scroll bars. They are unnamed or have names starting with qt_, and may have
        // fonts of their own.
        if (plain == f.ApplicationTitle || plain == f.CampaignImageLabel
            || plain->objectName().isEmpty() || plain->objectName().startsWith(u"qt_"))
            continue;
        // The attribute is set when a widget is given a font of its own, and not when it merely
        // inherits one.
        QVERIFY2(!plain->testAttribute(Qt::WA_SetFont), qPrintable(plain->objectName()));
    }
    QCOMPARE(f.CampaignInformationLabel->alignment(), QLabel().alignment());
    QCOMPARE(f.label->alignment(), QLabel().alignment());
}

void FormTest::treeSettings()
{
    QWidget host;
    WidgetClassForm f;
    f.setupUi(&host);
    QTreeWidget *tree = f.CampaignList;

    const QSizePolicy policy = tree->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(policy.verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    // Compared with a new tree instead of a constant, since this is Qt's default and not a choice
    // of the form.
    QCOMPARE(policy.hasHeightForWidth(), QTreeWidget().sizePolicy().hasHeightForWidth());
    QCOMPARE(tree->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(tree->hasAutoScroll());
    QCOMPARE(tree->indentation(), 20);
    QVERIFY(tree->header()->isHidden());
    QCOMPARE(tree->header()->defaultSectionSize(), 256);
    QCOMPARE(tree->header()->minimumSectionSize(), 256);
    QVERIFY(tree->header()->stretchLastSection());
    // With sorting on, the three modes could leave the order in which the form lists them.
    QVERIFY(!tree->isSortingEnabled());

    QCOMPARE(tree->columnCount(), 4);
    QCOMPARE(tree->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tree->topLevelItem(i)->type(), int(QTreeWidgetItem::Type));

    // Only column 0 is in view, and no horizontal scroll bar ever shows; a
    // vertical one does once the rows no longer fit.
    QVERIFY(showExposed(&host));
    QVERIFY(tree->header()->sectionSize(0) >= 256);
    // The tree is 251 wide and a section at least 256, so column 1 starts beyond the right edge
    // and stays out of view.
    QVERIFY(tree->header()->sectionViewportPosition(1) >= tree->viewport()->width());
    QVERIFY(!tree->verticalScrollBar()->isVisible());
    // The parent item takes ownership of the new rows. Forty of them overflow the tree's height of
    // 221 even at six pixels a row, which makes 240.
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(tree->topLevelItem(0), QStringList(QStringLiteral("row %1").arg(i)));
    // Rows under a collapsed parent take up no height, so without this the scroll bar would not be
    // needed.
    tree->expandAll();
    // The view may put off its layout until events are processed, hence the wait instead of an
    // immediate check.
    QVERIFY(waitUntil(windowEventBound, [tree] { return tree->verticalScrollBar()->isVisible(); }));
    QVERIFY(!tree->horizontalScrollBar()->isVisible());
}

// The children's texts are in the widget table.
void FormTest::windowTitleAndNoState()
{
    QWidget host;
    WidgetClassForm f;
    f.setupUi(&host);

    QCOMPARE(host.windowTitle(), QStringLiteral("Quorvane"));

    // The form decides no state: nothing checked, nothing disabled.
    for (QWidget *child : host.findChildren<QWidget *>()) {
        QVERIFY2(child->isEnabled(), qPrintable(child->objectName()));
        if (auto *radio = qobject_cast<QRadioButton *>(child))
            QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
    }
}

void FormTest::resizeMovesNothing()
{
    QWidget host;
    WidgetClassForm f;
    f.setupUi(&host);
    QVERIFY(showExposed(&host));
    // Recorded after the window is shown, because the parts inside the tree get their final
    // geometry only then.
    QHash<QWidget *, QRect> before;
    for (QWidget *child : host.findChildren<QWidget *>())
        before.insert(child, child->geometry());
    // Larger than the design, smaller than most of its widgets need, and back to the form's own
    // size.
    for (const QSize size : {QSize(1200, 900), QSize(300, 200), QSize(669, 631)}) {
        host.resize(size);
        // Lets pending layout work run, so that a late move would be noticed by the comparison.
        QCoreApplication::processEvents();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(it.key()->geometry(), it.value());
    }
}

void FormTest::radioButtonsExcludeWithinTheirGroup()
{
    QWidget host;
    WidgetClassForm f;
    f.setupUi(&host);
    // Radio buttons exclude one another among those with the same parent, so one difficulty and
    // one character can be checked together.
    QTest::mouseClick(f.ImpossibleRadioButton, Qt::LeftButton);
    QTest::mouseClick(f.ZoeyRadioButton, Qt::LeftButton);
    QVERIFY(f.ImpossibleRadioButton->isChecked());
    QVERIFY(f.ZoeyRadioButton->isChecked());
    // Easy takes over from Impossible while Zoey stays; the click on Infected below then does the
    // same the other way round.
    QTest::mouseClick(f.EasyRadioButton, Qt::LeftButton);
    QVERIFY(f.EasyRadioButton->isChecked());
    QVERIFY(!f.ImpossibleRadioButton->isChecked());
    QVERIFY(f.ZoeyRadioButton->isChecked());
    QTest::mouseClick(f.InfectedRadioButton, Qt::LeftButton);
    QVERIFY(f.InfectedRadioButton->isChecked());
    QVERIFY(!f.ZoeyRadioButton->isChecked());
    QVERIFY(f.EasyRadioButton->isChecked());
}

void FormTest::connectionsByName()
{
    CountingWindow host;
    WidgetClassForm f;
    f.setupUi(&host);
    QVERIFY(showExposed(&host));

    // Showing the window may already have made a row current, so later changes are counted from
    // this value and not from zero.
    const int currentChanges = host.currentChanges;
    QTreeWidgetItem *versus = f.CampaignList->topLevelItem(1);
    clickRow(f.CampaignList, versus);
    QCOMPARE(host.itemClicks, 1);
    QCOMPARE(host.lastItem, versus);
    QCOMPARE(host.lastColumn, 0);
    QCOMPARE(host.currentChanges, currentChanges + 1);
    QCOMPARE(host.lastCurrent, versus);

    // Moves from Versus to the row below it, Survival. The current row changes, but the click
    // count stays at 1.
    QTest::keyClick(f.CampaignList, Qt::Key_Down);
    QCOMPARE(host.currentChanges, currentChanges + 2);
    QCOMPARE(host.lastCurrent, f.CampaignList->topLevelItem(2));
    QCOMPARE(host.itemClicks, 1);

    // The click count isn't checked from here on, as a double click also contains an ordinary
    // click.
    doubleClickRow(f.CampaignList, versus);
    QCOMPARE(host.doubleClicks, 1);
    QCOMPARE(host.lastItem, versus);

    QTest::mouseClick(f.LaunchButton, Qt::LeftButton);
    QCOMPARE(host.launchClicks, 1);
    // Still 1, which shows that the button's click reached its own slot and none of the tree's.
    QCOMPARE(host.doubleClicks, 1);
}

QUORVANE_TEST_MAIN(FormTest, nullptr)
#include "tst_form.moc"
