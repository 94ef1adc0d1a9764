// SPDX-License-Identifier: MIT
// Fuzzes the install's planning: the input is a downloaded archive, listed,
// its packs' and launcher files' contents read and planned as an install
// plans it; nothing is written into a game. Beyond crashes, hangs and
// sanitizer faults it checks that every file planned lands below left4dead
// by a name that may be written, in the add-ons folder or a content folder,
// and that each entry is planned or left out once at most.
#include "fuzzcheck.h"
#include "fuzzfiles.h"
#include "game/archiveoffer.h"
#include "game/offer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace {

bool inContentFolder(const QString &target)
{
    if (target.startsWith(QLatin1String("left4dead/addons/")))
        return target.count(u'/') == 2
                && target.endsWith(QLatin1String(".vpk"), Qt::CaseInsensitive);
    const QString folder = target.section(u'/', 1, 1);
    return std::any_of(std::begin(contentFolderNames), std::end(contentFolderNames),
                       [&folder](const char16_t *name) { return folder == QStringView(name); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFolder(QStringLiteral("fuzz_installplan"))
                                 .filePath(QStringLiteral("offered.zip"));
    writeFuzzFile(path,
                  QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));

    ArchiveOffer offer(path);
    if (!offer.error().isEmpty())
        return 0;
    QString error;
    const QHash<qsizetype, EntryContents> contents
            = readOfferContents(offer, entriesToRead(offer.entries()), &error);
    const InstallPlan plan = planInstall(offer.entries(), contents);
    QSet<qsizetype> seen;
    QSet<QString> targets;
    for (const PlannedCampaign &campaign : plan.campaigns) {
        for (const PlannedFile &file : campaign.files) {
            FUZZ_CHECK(file.entry >= 0 && file.entry < offer.entries().size());
            FUZZ_CHECK(!seen.contains(file.entry));
            seen.insert(file.entry);
            FUZZ_CHECK(file.target.startsWith(QLatin1String("left4dead/")));
            FUZZ_CHECK(nameFault(file.target) == NameFault::None);
            FUZZ_CHECK(!file.target.contains(u'\\'));
            FUZZ_CHECK(inContentFolder(file.target));
            FUZZ_CHECK(!targets.contains(file.target.toCaseFolded()));
            targets.insert(file.target.toCaseFolded());
        }
    }
    for (const LeftOutEntry &left : plan.leftOut) {
        FUZZ_CHECK(!seen.contains(left.entry));
        seen.insert(left.entry);
    }
    return 0;
}
