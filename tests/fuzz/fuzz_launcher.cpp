// SPDX-License-Identifier: MIT
// Fuzzes the launcher-file reader with whole files as bytes. Beyond crashes,
// hangs and sanitizer faults it checks that an accepted campaign keeps the
// format's rules, that writing it out again reads back the same, and that
// the file reads alike in chunks of any length as its whole text decoded
// at once, whatever its size, and as its bytes parsed at once.
#include "catalogue/launcherformat.h"
#include "fuzzcheck.h"
#include "trickledevice.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

bool sameReading(const LauncherReading &a, const LauncherReading &b)
{
    if (a.index() != b.index())
        return false;
    if (const auto *tooLarge = std::get_if<LauncherTooLarge>(&a))
        return tooLarge->size == std::get<LauncherTooLarge>(b).size;
    if (const auto *rejection = std::get_if<LauncherRejection>(&a)) {
        const auto &other = std::get<LauncherRejection>(b);
        return rejection->rule == other.rule && rejection->line == other.line;
    }
    const auto &x = std::get<LauncherCampaign>(a);
    const auto &y = std::get<LauncherCampaign>(b);
    return x.name == y.name && x.mode == y.mode && x.creator == y.creator
            && x.webAddress == y.webAddress && x.pictureFile == y.pictureFile && x.maps == y.maps
            && x.mapListEnd == y.mapListEnd;
}

bool isOneLine(const QString &field)
{
    return !field.contains(u'\n') && !field.contains(u'\r');
}

// The campaign as a launcher file of its own, its map list ended by the end
// of the file.
QString launcherText(const LauncherCampaign &campaign)
{
    QString text = campaign.name + u'\n' + modeRowText(campaign.mode).toUpper() + u'\n'
            + campaign.creator + u'\n' + campaign.webAddress + u'\n' + campaign.pictureFile;
    for (const MapPair &map : campaign.maps)
        text += u'\n' + map.title + u'\n' + map.name;
    return text;
}

// The file's whole text decoded at once, as the reader chooses the encoding.
QString wholeText(const QByteArray &bytes)
{
    QStringDecoder decoder(
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::System));
    return decoder.decode(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes
            = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const LauncherReading reading = readLauncher(device);

    const LauncherReading whole = parseLauncherText(wholeText(bytes));
    FUZZ_CHECK(sameReading(reading, whole));
    FUZZ_CHECK(sameReading(parseLauncherBytes(bytes), whole));
    // Read for every problem, the verdict is the same.
    FUZZ_CHECK(sameReading(parseLauncherText(wholeText(bytes), LauncherProblems::Every), whole));
    // Chunks that end anywhere, their length taken from the input.
    if (size > 0) {
        TrickleDevice trickle(bytes, 1 + data[size - 1] % 8);
        FUZZ_CHECK(sameReading(readLauncher(trickle), whole));
    }

    if (const auto *rejection = std::get_if<LauncherRejection>(&reading)) {
        const int expectedLine[] = {1, 2, 7};
        FUZZ_CHECK(rejection->line.number == expectedLine[int(rejection->rule)]);
        return 0;
    }
    const auto &campaign = std::get<LauncherCampaign>(reading);
    FUZZ_CHECK(!campaign.name.isEmpty());
    FUZZ_CHECK(!campaign.maps.isEmpty());
    FUZZ_CHECK(campaign.mapListEnd.number == 7 + 2 * int(campaign.maps.size()));
    for (const QString &field :
         {campaign.name, campaign.creator, campaign.webAddress, campaign.pictureFile})
        FUZZ_CHECK(isOneLine(field));
    for (const MapPair &map : campaign.maps) {
        FUZZ_CHECK(!map.name.isEmpty());
        FUZZ_CHECK(isOneLine(map.title) && isOneLine(map.name));
    }
    const LauncherReading again = parseLauncherText(launcherText(campaign));
    const auto *reread = std::get_if<LauncherCampaign>(&again);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(reread->mapListEnd.pastEnd);
    LauncherCampaign expected = campaign;
    expected.mapListEnd = reread->mapListEnd;
    FUZZ_CHECK(sameReading(again, expected));
    return 0;
}
