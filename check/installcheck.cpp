// SPDX-License-Identifier: MIT
#include "installcheck.h"

#include "checkreport.h"

#include "game/gamefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

bool installsAnything(const std::vector<PlannedOffer> &offers)
{
    return std::any_of(offers.cbegin(), offers.cend(), [](const PlannedOffer &offer) {
        return !offer.prepared.plan.tooLarge && offer.prepared.error.isEmpty()
                && offer.prepared.writesAnything();
    });
}

} // namespace

QStringList installLines(const std::vector<PlannedOffer> &offers, const QString &gameFolder)
{
    QStringList lines;
    lines.append(gameFolder.isEmpty()
                         ? QStringLiteral("install: the game was not found, so where each file "
                                          "would go below its folder, not what it would replace")
                         : QStringLiteral("install: into the game folder ")
                                 + quotedPath(QFileInfo(gameFolder).absoluteFilePath()));
    for (const PlannedOffer &offer : offers) {
        const PreparedInstall &prepared = offer.prepared;
        const QList<OfferedEntry> &entries = offer.reader->entries();
        if (!prepared.error.isEmpty()) {
            lines.append(QStringLiteral("cannot be read: ") + prepared.error);
            continue;
        }
        if (prepared.plan.tooLarge) {
            lines.append(QStringLiteral("nothing: over the bounds of an install (4 GiB, "
                                        "100,000 entries)"));
            continue;
        }
        for (const PlannedCampaign &campaign : prepared.plan.campaigns)
            lines.append(QStringLiteral("campaign %1: into %2, %3 bytes")
                                 .arg(quoted(campaign.title), campaign.where)
                                 .arg(campaign.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString name = quoted(entries.at(i).path);
            const auto target
                    = std::find_if(prepared.targets.cbegin(), prepared.targets.cend(),
                                   [i](const InstallTarget &target) { return target.entry == i; });
            if (target != prepared.targets.cend()) {
                const QString where = gameFolder.isEmpty()
                        ? target->path
                        : QDir(gameFolder).relativeFilePath(target->path);
                switch (target->state) {
                case TargetState::New:
                    lines.append(QStringLiteral("  %1: to %2").arg(name, where));
                    break;
                case TargetState::Replaces:
                    lines.append(QStringLiteral("  %1: to %2, replacing the file there (moved "
                                                "to the trash)")
                                         .arg(name, where));
                    break;
                case TargetState::Same:
                    lines.append(QStringLiteral("  %1: skipped, %2 holds the same bytes")
                                         .arg(name, where));
                    break;
                case TargetState::GameFile:
                    lines.append(QStringLiteral("  %1: left out: the game's own packs hold %2")
                                         .arg(name, where));
                    break;
                }
                continue;
            }
            const auto left
                    = std::find_if(prepared.plan.leftOut.cbegin(), prepared.plan.leftOut.cend(),
                                   [i](const LeftOutEntry &left) { return left.entry == i; });
            if (left != prepared.plan.leftOut.cend())
                lines.append(QStringLiteral("  %1: left out: %2").arg(name, leftOutText(*left)));
        }
    }
    if (!installsAnything(offers))
        lines.append(QStringLiteral("nothing would be installed"));
    return lines;
}

int runInstallCheck(const QStringList &paths, QTextStream &out)
{
    const std::optional<QString> game = findGameFolder();
    const std::vector<PlannedOffer> offers = planOffers(paths, game.value_or(QString()));
    for (const QString &line : installLines(offers, game.value_or(QString())))
        out << line << '\n';
    return installsAnything(offers) ? 0 : 1;
}
