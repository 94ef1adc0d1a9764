// SPDX-License-Identifier: MIT
#ifndef QUORVANE_LAUNCHERFORMAT_H
#define QUORVANE_LAUNCHERFORMAT_H

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class QIODevice;

// A launcher file describes one campaign by line position alone:
//   1 campaign name (not empty)        2 mode line
//   3 creator   4 web address   5 picture file
//   6, 8, ... map title   7, 9, ... map name (the first empty one ends the list)
// Lines count from 1; a line past the end of the file reads as empty text.

enum class CampaignMode { Cooperative, Versus, Survival };

// The column-0 text of the mode's row in the campaign tree.
QString modeRowText(CampaignMode mode);

// The mode's word where the game names it: the key of its block in a mission
// file, and the value of the game's +mp_gamemode.
QString gameModeWord(CampaignMode mode);

// The mode whose row has exactly this column-0 text, if any.
std::optional<CampaignMode> modeOfRowText(const QString &text);

// The mode that a file's mode line names: the whole line, lower-cased, is
// "cooperative", "versus" or "survival". Nothing is trimmed.
std::optional<CampaignMode> modeOfModeLine(const QString &line);

// Where a line of the file is: its number, and whether the file ends before it.
struct LauncherLine
{
    int number = 0;
    bool pastEnd = false;

    friend bool operator==(const LauncherLine &a, const LauncherLine &b)
    {
        return a.number == b.number && a.pastEnd == b.pastEnd;
    }
};

struct MapPair
{
    QString title; // may be empty
    QString name; // never empty

    friend bool operator==(const MapPair &a, const MapPair &b)
    {
        return a.title == b.title && a.name == b.name;
    }
};

struct LauncherCampaign
{
    QString name;
    CampaignMode mode = CampaignMode::Cooperative;
    QString creator;
    QString webAddress;
    QString pictureFile;
    QList<MapPair> maps; // at least one, in file order
    // The map-name line that ended the map list, empty or past the end; the
    // title line before it and every later line are ignored.
    LauncherLine mapListEnd;
    QString unpairedTitle; // the title line just before mapListEnd
};

// The rule that a rejected file breaks; each belongs to one line.
enum class LauncherRule {
    CampaignNameNotEmpty, // line 1
    KnownMode, // line 2, lower-cased: "cooperative", "versus" or "survival"
    FirstMapNameNotEmpty, // line 7
};

// A rule broken on one line.
struct LauncherProblem
{
    LauncherRule rule = LauncherRule::CampaignNameNotEmpty;
    LauncherLine line;
    QString text; // the line as read
};

struct LauncherRejection
{
    LauncherRule rule = LauncherRule::CampaignNameNotEmpty; // the first rule broken
    LauncherLine line;
    QString text; // the line as read
    // Read for every problem: the rules broken after the first, in line
    // order, and the fields as the lines gave them (the mode Cooperative when
    // the mode line names none).
    QList<LauncherProblem> further;
    std::optional<LauncherCampaign> fields;
};

// No real launcher file comes near this: 100,000 map pairs take under 3 MiB.
constexpr qint64 launcherSizeLimit = 8 << 20;

// A file larger than launcherSizeLimit, left out unread; or one that grew
// past the limit while it was read, left out once the limit was passed.
struct LauncherTooLarge
{
    qint64 size = 0; // the file's size, or the bytes read when it grew
};

using LauncherReading = std::variant<LauncherCampaign, LauncherRejection, LauncherTooLarge>;

// How far a reading goes: to the verdict, as the launcher reads; or to the
// end of the map list for every rule broken, as quorvane-check reads. The
// verdict is the same.
enum class LauncherProblems { First, Every };

// Parses a whole file's text. Carriage returns are never part of a field.
LauncherReading parseLauncherText(const QString &text,
                                  LauncherProblems problems = LauncherProblems::First);

// Parses a whole file's bytes, decoded as readLauncher decodes them.
LauncherReading parseLauncherBytes(QByteArrayView bytes,
                                   LauncherProblems problems = LauncherProblems::First);

// Reads an open launcher file as the launcher does and parses it: decoded in
// the system's 8-bit encoding unless a byte-order mark names another, in
// chunks, no further than the verdict needs, and never more than
// launcherSizeLimit bytes. A file reads alike whatever its size and wherever
// the chunks end.
LauncherReading readLauncher(QIODevice &device,
                             LauncherProblems problems = LauncherProblems::First);

// Reads the launcher file at `path` as readLauncher reads it, opened as
// openRegularFile opens a file; nothing when it is not opened. A file of one
// chunk, every real one, is read whole by readRegularFile.
std::optional<LauncherReading> readLauncherAt(const QString &path);

#endif
