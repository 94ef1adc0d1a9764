// SPDX-License-Identifier: MIT
// The add-on sources' bad input that Unix folders can hold: a FIFO and a link
// to a device in left4dead/addons, a FIFO for the game's manifest or texts; and what a name in a
// pack could lead to, watched with inotify: never opened.
#include "tst_addons.h"

#include "missionsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

class AddonsUnixTest : public AddonsTest
{
    Q_OBJECT

protected slots:
    void titlesInTheGamesLanguage_data();

protected:
    QList<BadCase> badCases() const override;
    void watch(const GameFolder &game, const BadCase &bad) override;
    void checkWatched(const BadCase &bad) override;

private:
    std::unique_ptr<FifoWatch> fifo;
    int opens = -1; // the inotify instance of the case being loaded
};

QList<BadCase> AddonsUnixTest::badCases() const
{
    return AddonsTest::badCases()
            + QList<BadCase> {
                    // The FIFO itself is made by the test, which watches it.
                    {"a FIFO in addons",
                     [](const GameFolder &game) {
                         QDir().mkpath(game.path() + QStringLiteral("/left4dead/addons"));
                     },
                     addonPath,
                     {"left4dead/addons/bad.vpk: skipped: not a regular file, so it is not read"},
                     {}},
                    {"a link to /dev/zero in addons",
                     [](const GameFolder &game) {
                         QDir().mkpath(game.path() + QStringLiteral("/left4dead/addons"));
                         const Entries link(game.path(),
                                            {addonPath + QStringLiteral(" -> /dev/zero")});
                     },
                     addonPath,
                     {"left4dead/addons/bad.vpk: skipped: not a regular file, so it is not read"},
                     {}},
            };
}

void AddonsUnixTest::titlesInTheGamesLanguage_data()
{
    AddonsTest::titlesInTheGamesLanguage_data();
    const QByteArray russian = "\"AppState\" { \"UserConfig\" { \"language\" \"russian\" } }";
    QTest::newRow("a manifest that is a FIFO")
            << QByteArray("|") << gameTexts(QStringLiteral("Russian"), {{"QV_Orchard", "X"}})
            << "Orchard Siege";
    QTest::newRow("texts that are a FIFO") << russian << QByteArray("|") << "Orchard Siege";
}

void AddonsUnixTest::watch(const GameFolder &game, const BadCase &bad)
{
    // A reader blocked in opening the FIFO is released, and counted.
    fifo.reset();
    if (QByteArray(bad.name) == "a FIFO in addons")
        fifo = std::make_unique<FifoWatch>(game.path() + u'/' + addonPath);
    opens = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(opens >= 0);
    for (const char *folder : {"/left4dead", "/left4dead/addons"})
        ::inotify_add_watch(opens, QFile::encodeName(game.path() + QLatin1String(folder)), IN_OPEN);
}

void AddonsUnixTest::checkWatched(const BadCase &bad)
{
    if (fifo)
        QCOMPARE(fifo->readersReleased(), 0);
    fifo.reset();
    alignas(inotify_event) char events[4096];
    QStringList opened;
    for (ssize_t length; (length = ::read(opens, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                opened.append(QString::fromUtf8(event->name));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(opens);
    for (const QByteArray &name : bad.unopened)
        QVERIFY2(!opened.contains(QString::fromUtf8(name)), qPrintable(opened.join(u' ')));
}

QUORVANE_PLATFORM_TESTS(AddonsUnixTest);
#include "tst_addons_unix.moc"
