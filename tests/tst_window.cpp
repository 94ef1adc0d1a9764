// SPDX-License-Identifier: MIT
#include "programicon.h"
#include "testsupport.h"
#include "widget.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>

// Runs the launcher's window, in this process and in a child, and checks its first state, its
// slots as the meta-object lists them, its icon, closing, and the image formats Qt can load. Tests
// that need a window write a launcher file into a GameFolder, then build a StartedWindow on that
// folder's path. Qt Test calls a function ending in _data first, then the function of the same
// name once for each row, so the columns named in the one must match the QFETCH lines of the other
// in name and type.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initialState();
    void metaObject_data();
    void metaObject();
    void programIcon_data();
    void programIcon();
    void iconOnceFirstPainted();
    void closingEndsTheEventLoopWithZero();
    void imageFormats_data();
    void imageFormats();
    void startsInAGameFolderAsAChild();
};

void WindowTest::init()
{
    // Qt prints this text when connectSlotsByName finds no signal for an on_<object>_<signal>
    // slot, as after a widget is renamed; the slot would otherwise just stay unconnected. The
    // setting lasts for one test function only, so it is made here, where it runs ahead of each.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No matching signal")));
}

void WindowTest::initialState()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("a.launcher"), "A\ncooperative\n\n\n\nT\nm\n");
    // Declared after the folder, so destroyed before it: the window never outlives its files.
    const StartedWindow started(game.path());
    const QWidget &window = started.window();

    QCOMPARE(window.objectName(), QStringLiteral("WidgetClass"));
    QCOMPARE(window.size(), QSize(669, 631));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(window.isWindow());
    QVERIFY(window.findChild<QRadioButton *>(QStringLiteral("NormalRadioButton"))->isChecked());
    QVERIFY(window.findChild<QRadioButton *>(QStringLiteral("RandomRadioButton"))->isChecked());
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("LaunchButton"))->isEnabled());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("CampaignImageLabel"))->text(),
             QStringLiteral("Select a map"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("CampaignInformationLabel"))->text(),
             QString());

    // One checked button a group: the rest stay unchecked, and all enabled.
    int checked = 0;
    for (const QRadioButton *radio : window.findChildren<QRadioButton *>()) {
        checked += radio->isChecked();
        QVERIFY2(radio->isEnabled(), qPrintable(radio->objectName()));
    }
    // The two buttons checked by name above already make 2, so this total proves that no third one
    // is checked.
    QCOMPARE(checked, 2);

    const QTreeWidget *tree = started.tree();
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Cooperative"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Versus"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Survival"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    // Of the launcher's seven lines, the first ("A") and the last ("m") appear in the row with
    // three empty texts between them; "cooperative" chose the parent item, and "T" is in no
    // column.
    QCOMPARE(rowColumns(tree->topLevelItem(0)->child(0)), QStringList({"A", "", "", "", "m"}));
    QCOMPARE(tree->topLevelItem(1)->childCount() + tree->topLevelItem(2)->childCount(), 0);
    QVERIFY(started.catcher().boxes().isEmpty());
}

void WindowTest::metaObject_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QList<QByteArray>>("parameterNames");
    // The first two as they always were; the tree's current row and its
    // double-click came after.
    QTest::newRow("0") << QByteArray("on_CampaignList_itemClicked(QTreeWidgetItem*,int)")
                       << QList<QByteArray>({"item", "column"});
    // The row's name is a number because metaObject() turns it into the slot's index, so the rows
    // must keep the order in which the class declares its slots.
    QTest::newRow("1") << QByteArray("on_LaunchButton_clicked()") << QList<QByteArray>();
    QTest::newRow("2") << QByteArray("on_CampaignList_currentItemChanged(QTreeWidgetItem*,"
                                     "QTreeWidgetItem*)")
                       << QList<QByteArray>({"current", "previous"});
    QTest::newRow("3") << QByteArray("on_CampaignList_itemDoubleClicked(QTreeWidgetItem*,int)")
                       << QList<QByteArray>({"item", "column"});
}

void WindowTest::metaObject()
{
    QFETCH(QByteArray, signature);
    QFETCH(QList<QByteArray>, parameterNames);
    const QMetaObject &meta = Widget::staticMetaObject;
    QCOMPARE(meta.className(), "Widget");
    QCOMPARE(meta.superClass(), &QWidget::staticMetaObject);
    // methodOffset() is the number of inherited methods, so the difference is what Widget itself
    // adds.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 4);

    // Row "2" reads the method at methodOffset() + 2, Widget's third.
    const QMetaMethod slot
            = meta.method(meta.methodOffset() + QByteArray(QTest::currentDataTag()).toInt());
    QCOMPARE(slot.methodSignature(), signature);
    QCOMPARE(slot.methodType(), QMetaMethod::Slot);
    QCOMPARE(slot.access(), QMetaMethod::Private);
    QCOMPARE(slot.parameterNames(), parameterNames);
    QCOMPARE(slot.returnType(), int(QMetaType::Void));

    // A count equal to its offset means that the class adds nothing of that kind to what it
    // inherits. Constructors are not inherited, so they are compared with 0 instead.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
    QCOMPARE(meta.classInfoCount(), meta.classInfoOffset());
    QCOMPARE(meta.constructorCount(), 0);
}

// The icon built into the program: its tile's colour at every size a window
// system asks for, whether Qt draws it from the SVG or from a rendering.
void WindowTest::programIcon_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void WindowTest::programIcon()
{
    QFETCH(int, size);
    // The :: is needed: inside this class the plain name means the test function itself.
    const QIcon icon = ::programIcon();
    QVERIFY(!icon.isNull());
    const QImage picture = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(picture.size(), QSize(size, size));
    // In the tile's darker lower half, clear of the drawing and inside the
    // rounded corner: #1c2e44.
    const QColor tile = picture.pixelColor(size * 3 / 16, size * 7 / 8);
    // At size 16 the sampled pixel is (3, 14), at 256 it is (48, 224). Each channel may be off by
    // up to 7, so red passes from 21 to 35.
    QVERIFY2(qAbs(tile.red() - 0x1c) < 8 && qAbs(tile.green() - 0x2e) < 8
                     && qAbs(tile.blue() - 0x44) < 8,
             qPrintable(tile.name()));
    // Outside the tile: transparent.
    QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
}

namespace {

// Whether the application had a window icon when the first widget was painted.
class FirstPaintWatch : public QObject
{
public:
    // Empty until something is painted, which keeps "never painted" apart from "painted without an
    // icon".
    std::optional<bool> iconAtFirstPaint;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Tests whether the optional is empty, not whether it holds false, so later paints leave
        // the first answer alone.
        if (event->type() == QEvent::Paint && !iconAtFirstPaint)
            iconAtFirstPaint = !QApplication::windowIcon().isNull();
        // False passes the event on; true would swallow it, and nothing would be painted.
        return false;
    }
};

} // namespace

// The icon's engine is loaded once the first window is on screen, not before
// its first paint; then the window carries the program's icon.
void WindowTest::iconOnceFirstPainted()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("a.launcher"), quietLauncher);
    // The application's icon outlasts a single test function, so it is cleared before the window
    // exists.
    QApplication::setWindowIcon(QIcon());
    setProgramIconOncePainted();
    FirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    const StartedWindow started(game.path());
    qApp->removeEventFilter(&watch);
    // Fails both for true, an icon set too early, and for an empty optional, no paint seen while
    // the filter was installed.
    QCOMPARE(watch.iconAtFirstPaint, std::optional<bool>(false));
    // A widget without an icon of its own reports the application's, so either one ends the wait.
    QVERIFY(waitUntil(windowEventBound, [&] { return !started.window().windowIcon().isNull(); }));
    // QIcon has no equality operator, so the rendered pixels are compared.
    QCOMPARE(started.window().windowIcon().pixmap(QSize(32, 32)).toImage(),
             ::programIcon().pixmap(QSize(32, 32)).toImage());
}

void WindowTest::closingEndsTheEventLoopWithZero()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("a.launcher"), "A\nversus\n\n\n\nT\nm\n");
    StartedWindow started(game.path());
    // The timer fires only once exec() runs the loop. Closing directly would come before the loop
    // starts, and exec() would then have no last window closing to end it.
    QTimer::singleShot(0, &started.window(), &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
}

void WindowTest::imageFormats_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("fileName");
    // Names with another ending show that the content decides the format.
    QTest::newRow("jpeg") << QByteArray("jpeg") << QStringLiteral("picture.jpg");
    QTest::newRow("gif") << QByteArray("gif") << QStringLiteral("picture.gif");
    QTest::newRow("tiff") << QByteArray("tiff") << QStringLiteral("picture.tif");
    QTest::newRow("png") << QByteArray("png") << QStringLiteral("picture.png");
    QTest::newRow("bmp") << QByteArray("bmp") << QStringLiteral("picture.bmp");
    QTest::newRow("tiff named jpg") << QByteArray("tiff") << QStringLiteral("tiff.jpg");
    QTest::newRow("gif named png") << QByteArray("gif") << QStringLiteral("gif.png");
}

void WindowTest::imageFormats()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, fileName);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QSize expectedSize(24, 16);
    if (format == "gif") {
        // Qt writes no GIF: a 1 x 1 GIF89a, one LZW code block.
        const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000"
                                                   "00ffffff"
                                                   "21f90401000000002c000000000100010000"
                                                   "02024401003b");
        // Local to this block, so the file is flushed and closed before the picture is loaded
        // below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gif);
        expectedSize = QSize(1, 1);
    } else {
        QImage image(expectedSize, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The temporary painter is destroyed at the end of this statement, so painting has ended
        // before the image is saved.
        QPainter(&image).fillRect(0, 0, 12, 8, Qt::yellow);
        // The format is passed explicitly, so the ending has no say: "tiff.jpg" really holds TIFF
        // data.
        QVERIFY(image.save(path, format.constData()));
    }
    const QPixmap loaded(path);
    QVERIFY2(!loaded.isNull(), format.constData());
    // Only the size is compared, since JPEG does not keep the exact colours.
    QCOMPARE(loaded.size(), expectedSize);
    QCOMPARE(QImageReader(path).format(), format);
}

void WindowTest::startsInAGameFolderAsAChild()
{
    GameFolder game;
    game.writeMapsFile(QStringLiteral("a.launcher"), "A\nsurvival\n\n\n\nT\nm\n");
    const ChildRun run = runChild(QStringLiteral("start"), game.path());
    QVERIFY(run.finished);
    QVERIFY(!run.crashed);
    // Checked last of the three, as an exit code means nothing for a process that hangs or
    // crashes.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({QStringLiteral("constructed"), QStringLiteral("shown")}));
}

// The .moc include below must stay: a Q_OBJECT class declared in a .cpp file gets its meta-object
// from there, and linking fails without it.
QUORVANE_TEST_MAIN(WindowTest, nullptr)
#include "tst_window.moc"
