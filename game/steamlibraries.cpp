// SPDX-License-Identifier: MIT
#include "steamlibraries.h"

#include <QDir>

#include <algorithm>

// Left 4 Dead's app id.
static constexpr QStringView gameAppId = u"500";

static bool isNumber(const QString &key)
{
    return !key.isEmpty()
            && std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QList<SteamLibrary> listedSteamLibraries(const QList<KeyValue> &keys)
{
    QList<SteamLibrary> libraries;
    const KeyValue *folders = findKey(keys, u"libraryfolders");
    if (!folders || !folders->isBlock)
        return libraries;
    for (const KeyValue &entry : folders->block) {
        if (!isNumber(entry.key))
            continue;
        if (!entry.isBlock) {
            libraries.append({entry.value, false});
            continue;
        }
        const KeyValue *path = findKey(entry.block, u"path");
        if (!path || path->isBlock)
            continue;
        const KeyValue *apps = findKey(entry.block, u"apps");
        libraries.append({path->value, apps && apps->isBlock && findKey(apps->block, gameAppId)});
    }
    return libraries;
}

LibraryPathFault checkLibraryPath(const QString &path)
{
    if (std::any_of(path.begin(), path.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return LibraryPathFault::ControlCharacter;
    if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(path)))
        return LibraryPathFault::Relative;
    return LibraryPathFault::None;
}

QList<SteamLibrary> librarySearchOrder(QList<SteamLibrary> libraries)
{
    std::stable_partition(libraries.begin(), libraries.end(),
                          [](const SteamLibrary &library) { return library.listsGame; });
    return libraries;
}
