// SPDX-License-Identifier: MIT
#ifndef QUORVANE_GAMELANGUAGE_H
#define QUORVANE_GAMELANGUAGE_H

#include "catalogue/missionsources.h"
#include "game/gamefolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The language the game runs in, as Steam hands it to the game: the player's
// choice for the game in the manifest of the library that holds it,
// steamapps/appmanifest_500.acf ("AppState" { "UserConfig" { "language"
// "russian" } }), else the Steam client's own language, else English. The
// game then shows its texts from resource/left4dead_<language>.txt.

// A manifest or Steam's registry.vdf takes a few KiB; a larger file is not read.
inline constexpr qint64 languageFileSizeLimit = 1 << 20;

// A place that the look for the language read.
enum class LanguagePlace {
    Manifest, // the game's appmanifest_500.acf
    ClientFile, // the Steam client's registry.vdf (systems without a registry)
    ClientRegistry, // the Steam client's registry key (Windows)
};

enum class LanguageFinding {
    Named, // a language name (`value`): the game's language
    NotAName, // a value that acceptedLanguageName refuses (`value`): English
    NoLanguage, // read, but no language in it, or an empty one
    Broken, // not well-formed key-value text: not used
    Missing,
    NotAFile, // not a regular file, so not opened
    TooLarge,
    Unreadable,
};

struct LanguageStep
{
    LanguagePlace place = LanguagePlace::Manifest;
    QString path; // the file, or the registry value
    LanguageFinding finding = LanguageFinding::Missing;
    QString value; // as written, for Named and NotAName
};

struct GameLanguage
{
    QString name = QString::fromUtf16(englishLanguage); // an acceptedLanguageName
    // Every place read, in order; the last one decided the language when it
    // is Named or NotAName, else the language is the default.
    QList<LanguageStep> steps;
};

// The step of a place that holds `value` as its language: NoLanguage when it
// is empty, else Named or NotAName.
LanguageStep languageValueStep(LanguagePlace place, const QString &path, const QString &value);

// Appends `step` to `language`; true when it decides the language: a name
// gives it, a value that is no name gives English.
bool takeLanguageStep(GameLanguage &language, const LanguageStep &step);

// Reads the value that `keys` lead to (block names, then the value's key,
// letter case ignored) in the key-value file at `path`: only a regular file,
// opened without blocking, of at most languageFileSizeLimit bytes, UTF-8.
LanguageStep readLanguageValue(LanguagePlace place, const QString &path, const QStringList &keys);

// The manifest of the game in `gameFolder`: appmanifest_500.acf of the
// steamapps folder that holds it as common/<folder>. Empty when the folder
// lies elsewhere.
QString gameManifestPath(const QString &gameFolder);

// The language of the game that `search` found: its manifest, then the
// Steam client's language (lookUpClientLanguage), then English.
GameLanguage findGameLanguage(const GameSearch &search);

#endif
