// SPDX-License-Identifier: MIT
#ifndef QUORVANE_TST_GAMELANGUAGE_H
#define QUORVANE_TST_GAMELANGUAGE_H

#include "game/gamelanguage.h"

#include <QObject>
#include <QStringList>

// Each step of a look for the language as "place path: finding", the path
// with `folder` written as "@".
QStringList languageTrace(const GameLanguage &language, const QString &folder);

// A manifest of the game as the Steam client writes it, its UserConfig
// holding `userConfig`.
QByteArray manifestText(const QByteArray &userConfig);

// Steam's registry.vdf on Linux, its Steam key holding `steamKey`.
QByteArray registryText(const QByteArray &steamKey);

class GameLanguageTest : public QObject
{
    Q_OBJECT

protected slots:
    void valueFiles_data();

private slots:
    void names_data();
    void names();
    void manifestPaths_data();
    void manifestPaths();
    void valueFiles();
    void aLanguageDecidesAtOnce();
};

#endif
