// SPDX-License-Identifier: MIT
#include "lettercase.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

bool namedBefore(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QStringList entryNames(const QString &folder, QDir::Filters filters,
                       const std::function<bool(const QString &)> &wanted)
{
    QStringList names;
    for (QDirIterator entries(folder, filters); entries.hasNext();) {
        entries.next();
        if (QString name = entries.fileName(); wanted(name))
            names.append(std::move(name));
    }
    return names;
}

QString entryIgnoringCase(const QString &folder, const QString &name, QDir::Filters filters)
{
    // The name as written is the usual case: one look, no listing.
    const QString written = QDir::cleanPath(folder + u'/' + name);
    const QFileInfo info(written);
    if (filters.testFlag(QDir::Dirs) ? info.isDir() : info.isFile())
        return written;
    const QStringList names = entryNames(folder, filters, [&name](const QString &entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (names.isEmpty())
        return {};
    const QString &found = names.contains(name)
            ? name
            : *std::min_element(names.cbegin(), names.cend(), namedBefore);
    return QDir::cleanPath(folder + u'/' + found);
}

QString folderIgnoringCase(QString base, const QString &relative)
{
    for (const QString &name : relative.split(u'/', Qt::SkipEmptyParts)) {
        base = entryIgnoringCase(base, name, QDir::Dirs | QDir::NoDotAndDotDot);
        if (base.isEmpty())
            return {};
    }
    return base;
}
