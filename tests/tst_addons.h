// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_ADDONS_H
#define QUORVANE_TST_ADDONS_H

#include "coresupport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// A bad pack or mission file, beside a campaign of every source.
struct BadCase
{
    BadCase(const char *name, std::function<void(const GameFolder &)> make, const QString &checked,
            const QStringList &lines, const QStringList &tolerated = {},
            const QList<QByteArray> &unopened = {})
        : name(name)
        , make(std::move(make))
        , checked(checked)
        , lines(lines)
        , tolerated(tolerated)
        , unopened(unopened)
    { }
    const char *name;
    // Makes the bad file in the game folder.
    std::function<void(const GameFolder &)> make;
    QString checked; // what quorvane-check is given, relative to the game folder
    QStringList lines; // the starts of its first lines
    // The campaign "Tolerated" that the game reads all the same, its maps;
    // none when the file is left out.
    QStringList tolerated;
    QList<QByteArray> unopened; // files of left4dead that a name could lead to, never opened
};

// The bad add-on's path in the game folder.
extern const QString addonPath;

// A campaign of every source: a launcher file, a loose mission file, one in
// the game's pack, an add-on.
void writeGoodSources(const GameFolder &game);

// The Cooperative campaigns of writeGoodSources, in the tree's order.
extern const QStringList goodCooperative;

// The report of quorvane-check on `arguments`, run in this process, a line each.
QStringList checkLines(const QStringList &arguments, int *status = nullptr);

// Loading with a bad file beside it, a window built and its tree read.
// Slowest seen: 0.2 s, the 10,000 chapters under the sanitizers.
constexpr TimeBound badInputBound {"catalogue loaded beside a bad file", 3000};

class AddonsTest : public QObject
{
    Q_OBJECT

protected:
    virtual QList<BadCase> badCases() const;
    // Around a case's loading: what the platform can watch of it, and the
    // check that nothing was opened that should not be.
    virtual void watch(const GameFolder &game, const BadCase &bad);
    virtual void checkWatched(const BadCase &bad);

protected slots:
    void badInput_data();
    void titlesInTheGamesLanguage_data();

private slots:
    void sourcesInOrder();
    void titlesInTheGamesLanguage();
    void rowsTellTheirCampaign();
    void boxes_data();
    void boxes();
    void modeRules();
    void launchAnAddonChapter_data();
    void launchAnAddonChapter();
    void checkAgreesWithTheWindow();
    void demoShowsEverySource();
    void demoPacksAreMadeFromTheirSources();
    void badInput();
};

#endif
