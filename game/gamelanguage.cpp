// SPDX-License-Identifier: MIT
#include "gamelanguage.h"

#include "formats/keyvalues.h"
#include "game/clientlanguage.h"
#include "io/regularfile.h"

#include <QDir>
#include <QFileInfo>

LanguageStep languageValueStep(LanguagePlace place, const QString &path, const QString &value)
{
    if (value.isEmpty())
        return {place, path, LanguageFinding::NoLanguage, {}};
    return {place, path,
            acceptedLanguageName(value) ? LanguageFinding::Named : LanguageFinding::NotAName,
            value};
}

bool takeLanguageStep(GameLanguage &language, const LanguageStep &step)
{
    language.steps.append(step);
    if (step.finding == LanguageFinding::Named)
        language.name = *acceptedLanguageName(step.value);
    else if (step.finding == LanguageFinding::NotAName)
        language.name = QString::fromUtf16(englishLanguage);
    else
        return false;
    return true;
}

LanguageStep readLanguageValue(LanguagePlace place, const QString &path, const QStringList &keys)
{
    LanguageStep step {place, path, LanguageFinding::Missing, {}};
    const FileReading file = readRegularFile(path, languageFileSizeLimit);
    switch (file.opening.kind) {
    case FileOpening::Opened:
        break;
    case FileOpening::Missing:
        return step;
    case FileOpening::NotRegular:
        step.finding = LanguageFinding::NotAFile;
        return step;
    case FileOpening::Failed:
        step.finding = LanguageFinding::Unreadable;
        return step;
    }
    if (file.tooLarge) {
        step.finding = LanguageFinding::TooLarge;
        return step;
    }
    // Steam writes the whole file at once: one that is cut or damaged is not
    // trusted, whatever it held before the fault.
    const KeyValueReading reading = parseKeyValues(QString::fromUtf8(file.bytes));
    if (!reading.complete) {
        step.finding = LanguageFinding::Broken;
        return step;
    }
    const QList<KeyValue> *block = &reading.keys;
    const KeyValue *key = nullptr;
    for (const QString &name : keys) {
        key = block ? findKey(*block, name) : nullptr;
        block = key && key->isBlock ? &key->block : nullptr;
    }
    return languageValueStep(place, path, key && !key->isBlock ? key->value : QString());
}

QString gameManifestPath(const QString &gameFolder)
{
    const QString folder = QDir::cleanPath(QFileInfo(gameFolder).absoluteFilePath());
    const QStringList names = folder.split(u'/');
    if (names.size() < 3
        || names.at(names.size() - 2).compare(QLatin1String("common"), Qt::CaseInsensitive) != 0
        || names.at(names.size() - 3).compare(QLatin1String("steamapps"), Qt::CaseInsensitive) != 0)
        return {};
    // Spelled from the folder as given: relative for the working folder,
    // whose absolute path Qt's text may hold lossily.
    return QDir::cleanPath(gameFolder + QStringLiteral("/../../appmanifest_500.acf"));
}

GameLanguage findGameLanguage(const GameSearch &search)
{
    GameLanguage language;
    if (!search.gameFolder)
        return language;
    const QString manifest = gameManifestPath(*search.gameFolder);
    if (!manifest.isEmpty()
        && takeLanguageStep(
                language,
                readLanguageValue(LanguagePlace::Manifest, manifest,
                                  {QStringLiteral("AppState"), QStringLiteral("UserConfig"),
                                   QStringLiteral("language")})))
        return language;
    lookUpClientLanguage(search, language);
    return language;
}
