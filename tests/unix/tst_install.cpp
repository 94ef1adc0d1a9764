// SPDX-License-Identifier: MIT
#include "coresupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

// Installs the finished build into a temporary prefix with cmake, then checks what arrived there:
// the exact set of files, the tool, the desktop entry, icon, metainfo and MIME type, and the
// version and date they carry. Install paths and version come from macros set by the build, and
// the test functions share the one prefix. initTestCase() has to fill it first; when it fails, Qt
// Test runs none of the others. The rest run in the order of their declaration, which matters
// because packType() writes new files below the prefix after tree() has compared the list.
static const QString binDir = QStringLiteral(QUORVANE_INSTALL_BINDIR);
// The install folders have to be relative: they are joined to the prefix with
// QTemporaryDir::filePath(), which accepts no absolute path, and compared with relative paths in
// tree().
static const QString dataDir = QStringLiteral(QUORVANE_INSTALL_DATAROOTDIR);
// Built from dataDir, so it must stay below it: static objects of one source file are initialised
// in the order they are written.
static const QString desktopEntryPath = dataDir + QStringLiteral("/applications/quorvane.desktop");
static const QString iconPath
        = dataDir + QStringLiteral("/icons/hicolor/scalable/apps/quorvane.svg");
static const QString metainfoPath
        = dataDir + QStringLiteral("/metainfo/org.quorvane.Quorvane.metainfo.xml");
static const QString mimePath
        = dataDir + QStringLiteral("/mime/packages/org.quorvane.Quorvane.xml");
static const QString docDir = dataDir + QStringLiteral("/doc/quorvane");
static const QString manDir = QStringLiteral(QUORVANE_INSTALL_MANDIR) + QStringLiteral("/man1");
static const QString version = QStringLiteral(QUORVANE_PROJECT_VERSION);

static QByteArray contents(const QString &path)
{
    // An unreadable file gives the same empty array as an empty one. A comparison of two
    // contents() results therefore means something only when at least one file is known to exist;
    // tree() checks the list of installed files first.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of `key` in the [Desktop Entry] group of a desktop entry's text.
static QString desktopValue(const QByteArray &entry, const QString &key)
{
    // Keys count only inside the main group, so an Exec line in a later group such as an action's
    // is not taken for the program's. For "Exec=quorvane %F" and the key "Exec", mid(5) leaves
    // "quorvane %F".
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(entry).split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == u"[Desktop Entry]";
        else if (inGroup && line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    // A missing key and a key without a value both come out as an empty string.
    return QString();
}

class InstallTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tree();
    void programsRun();
    void desktopEntry();
    void icon();
    void metainfo();
    void packType();
    void oneVersion();

private:
    // A member, so that one installation serves every test function; its folder is removed
    // together with the test object.
    QTemporaryDir prefix;
};

// cmake --install copying the build into the prefix. Slowest seen: 0.24 s.
constexpr TimeBound installBound {"cmake --install", 120000};

void InstallTest::initTestCase()
{
    QVERIFY(prefix.isValid());
    // cmake --install only copies, so the build folder must already be built. --prefix overrides
    // the prefix the build was configured with and keeps the copy away from the system's folders.
    const ChildRun run = runProgram(
            QStringLiteral(QUORVANE_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(QUORVANE_BUILD_DIR),
             QStringLiteral("--prefix"), prefix.path()},
            prefix.path(), QProcessEnvironment::systemEnvironment(), ChildUser::Same, installBound);
    QVERIFY2(run.finished && run.exitCode == 0, run.errors.constData());
}

// Compares for equality, so a file installed by mistake fails the test just as a missing one does.
// A newly installed file needs its line in the expected list.
void InstallTest::tree()
{
    QStringList files;
    // Hidden and System make the walk report dot files, dangling links and other special entries,
    // which would otherwise slip in unnoticed. Folders are not listed, so an empty one does not
    // show.
    QDirIterator it(prefix.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(prefix.path()).relativeFilePath(it.next()));
    // QDirIterator promises no order, so both lists are sorted before they are compared.
    files.sort();
    QStringList expected = {binDir + QStringLiteral("/quorvane"),
                            binDir + QStringLiteral("/quorvane-check"),
                            docDir + QStringLiteral("/README.md"),
                            docDir + QStringLiteral("/campaign-authors.md"),
                            docDir + QStringLiteral("/copyright"),
                            docDir + QStringLiteral("/changelog.gz"),
                            manDir + QStringLiteral("/quorvane.1.gz"),
                            manDir + QStringLiteral("/quorvane-check.1.gz"),
                            desktopEntryPath,
                            iconPath,
                            metainfoPath,
                            mimePath};
    expected.sort();
    QCOMPARE(files, expected);

    // The list of names says nothing about run permission, so it is checked separately.
    for (const QString &program : {QStringLiteral("quorvane"), QStringLiteral("quorvane-check")}) {
        const QFileInfo installed(prefix.filePath(binDir + u'/' + program));
        QVERIFY2(installed.isExecutable(), qPrintable(program));
    }
    // The installed texts must equal their sources byte for byte. The compressed manual pages and
    // changelog are checked by name only.
    const QString source = QStringLiteral(QUORVANE_SOURCE_DIR);
    // The players' README, not the developers'.
    QCOMPARE(contents(prefix.filePath(docDir + QStringLiteral("/README.md"))),
             contents(source + QStringLiteral("/docs/players.md")));
    QCOMPARE(contents(prefix.filePath(docDir + QStringLiteral("/campaign-authors.md"))),
             contents(source + QStringLiteral("/docs/campaign-authors.md")));
    QCOMPARE(contents(prefix.filePath(desktopEntryPath)),
             contents(source + QStringLiteral("/desktop/quorvane.desktop")));
    QCOMPARE(contents(prefix.filePath(iconPath)),
             contents(source + QStringLiteral("/desktop/quorvane.svg")));
    QCOMPARE(contents(prefix.filePath(metainfoPath)),
             contents(source + QStringLiteral("/desktop/org.quorvane.Quorvane.metainfo.xml")));
    // This file changes its name on the way: the source ends in .mime.xml, while the installed one
    // is named after the application alone.
    QCOMPARE(contents(prefix.filePath(mimePath)),
             contents(source + QStringLiteral("/desktop/org.quorvane.Quorvane.mime.xml")));
}

// The installed tool runs from its new place; the launcher is not started, as it
// would look for the game.
void InstallTest::programsRun()
{
    const ChildRun run = runProgram(prefix.filePath(binDir + QStringLiteral("/quorvane-check")),
                                    {QStringLiteral("--help")}, prefix.path());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // Has to stand before first(), which must not be called on an empty list.
    QVERIFY(!run.lines.isEmpty());
    QCOMPARE(run.lines.first(), QStringLiteral("Usage: quorvane-check FILE..."));
}

void InstallTest::desktopEntry()
{
    const QString validator
            = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test instead of skipping it, so a machine without the tool
    // cannot pass unchecked.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
    const QString entry = prefix.filePath(desktopEntryPath);
    const ChildRun run = runProgram(validator, {entry}, prefix.path());
    QVERIFY(run.finished);
    // Hints and warnings count as faults too: the entry passes without a word.
    QCOMPARE(run.lines, QStringList());
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, 0);

    // It starts the installed program and shows the installed iconPath.
    const QByteArray text = contents(entry);
    QCOMPARE(desktopValue(text, QStringLiteral("Type")), QStringLiteral("Application"));
    // A file manager's "Open with" hands it the files, of the types named.
    QCOMPARE(desktopValue(text, QStringLiteral("Exec")), QStringLiteral("quorvane %F"));
    // Splitting at ";" compares whole types, so "application/zip" is not found inside a longer
    // name. The empty piece after a closing ";" does no harm, and further types are allowed.
    const QStringList types = desktopValue(text, QStringLiteral("MimeType")).split(u';');
    for (const char *type : {"application/x-vpk", "application/zip", "application/x-7z-compressed",
                             "application/vnd.rar", "application/x-tar"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
    // The entry names the icon without folder or suffix, as icon themes look it up: quorvane.svg
    // gives "quorvane".
    QCOMPARE(desktopValue(text, QStringLiteral("Icon")), QFileInfo(iconPath).completeBaseName());
    QCOMPARE(desktopValue(text, QStringLiteral("Categories")), QStringLiteral("Game;"));
    QCOMPARE(desktopValue(text, QStringLiteral("Terminal")), QStringLiteral("false"));
}

void InstallTest::icon()
{
    QXmlStreamReader svg(contents(prefix.filePath(iconPath)));
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), QStringLiteral("svg"));
    QCOMPARE(svg.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    QCOMPARE(svg.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 128 128"));
    // Reads on past the root element, since damage further down would go unseen otherwise. atEnd()
    // also turns true on an error, so the loop ends either way and hasError() tells which it was.
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
}

// What software centres read: valid offline, naming the installed desktop entry
// and a screenshot, with a description.
void InstallTest::metainfo()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    QVERIFY2(!validator.isEmpty(), "appstreamcli (appstream) is not installed");
    const QString file = prefix.filePath(metainfoPath);
    const ChildRun run
            = runProgram(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"), file},
                         prefix.path());
    QVERIFY(run.finished);
    // Warnings fail validation too (exit 3); only pedantic hints may remain.
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(u'\n')));

    QStringList launchables;
    QString screenshot;
    bool described = false;
    QXmlStreamReader xml(contents(file));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // readElementText() accepts no child elements by default and raises an error on them. A
        // description is made of paragraphs, so it alone is read with IncludeChildElements.
        if (xml.name() == u"launchable")
            launchables.append(xml.readElementText());
        else if (xml.name() == u"image")
            screenshot = xml.readElementText();
        else if (xml.name() == u"description")
            described = !xml.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Exactly one launchable is allowed, and it must be the installed entry's file name,
    // quorvane.desktop. Renaming the entry means changing the metainfo too.
    QCOMPARE(launchables, QStringList {QFileInfo(desktopEntryPath).fileName()});
    QVERIFY(screenshot.startsWith(u"https://"));
    QVERIFY(described);
}

// The project's version is the one the metainfo's newest release, the
// changelog's newest entry and the installed tool give.
// The shared MIME database takes the packs' type: by name and by the packs'
// signature.
void InstallTest::packType()
{
    const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    QVERIFY2(!update.isEmpty(), "update-mime-database (shared-mime-info) is not installed");
    // The tool writes its generated files into this folder, next to the installed packages folder,
    // and the checks below read them from there.
    const QString database = prefix.filePath(dataDir + QStringLiteral("/mime"));
    // Where the desktop would look: else the tool warns that it would not.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix.filePath(dataDir));
    const ChildRun run = runProgram(update, {database}, prefix.path(), environment);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    // A globs2 line is weight, type and pattern; 50 is the default weight. The magic file heads
    // each type's rules with priority and type, so its check shows that a signature is registered,
    // not which bytes it matches.
    QVERIFY(contents(database + QStringLiteral("/globs2"))
                    .contains("50:application/x-vpk:*.vpk\n"));
    QVERIFY(contents(database + QStringLiteral("/magic")).contains("[50:application/x-vpk]\n"));
}

void InstallTest::oneVersion()
{
    const QString date = QStringLiteral(QUORVANE_RELEASE_DATE);
    QXmlStreamReader xml(contents(prefix.filePath(metainfoPath)));
    QString released;
    QString releaseDate;
    // Stops at the first release that has a version, so the newest one must stand at the top of
    // the metainfo. Broken XML ends the loop too and leaves the version empty, which the
    // comparison then catches.
    while (!xml.atEnd() && released.isEmpty()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"release") {
            released = xml.attributes().value(QStringLiteral("version")).toString();
            releaseDate = xml.attributes().value(QStringLiteral("date")).toString();
        }
    }
    QCOMPARE(released, version);
    QCOMPARE(releaseDate, date);

    // Read from the source folder, as the installed changelog is compressed.
    const QStringList changelog = QString::fromUtf8(contents(QStringLiteral(QUORVANE_SOURCE_DIR)
                                                             + QStringLiteral("/CHANGELOG.md")))
                                          .split(u'\n');
    // The space after "##" matters: a "### " subheading does not match, so the first hit is the
    // topmost version's heading. It must hold version and date exactly as "## version (date)".
    const auto entry = std::find_if(changelog.begin(), changelog.end(),
                                    [](const QString &line) { return line.startsWith(u"## "); });
    QVERIFY(entry != changelog.end());
    QCOMPARE(*entry, QStringLiteral("## %1 (%2)").arg(version, date));

    const ChildRun run = runProgram(prefix.filePath(binDir + QStringLiteral("/quorvane-check")),
                                    {QStringLiteral("--version")}, prefix.path());
    QVERIFY(run.finished);
    // Compares the whole output, so any extra line printed with --version fails as well.
    QCOMPARE(run.lines, QStringList(QStringLiteral("quorvane-check ") + version));
    QCOMPARE(run.exitCode, 0);
}

// Runs with a plain QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
