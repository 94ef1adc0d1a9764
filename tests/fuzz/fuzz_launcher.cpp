// Fuzzes the launcher-file reader with whole files as bytes. Beyond crashes,
// hangs and sanitizer faults it checks that an accepted campaign keeps the
// format's rules, that writing it out again reads back the same, and that
// a file decoded whole reads as the stream reads it in chunks, and as its
// text decoded apart.
#include "catalogue/launcherformat.h"
#include "fuzzcheck.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTextStream>

namespace {

bool sameReading(const LauncherReading &a, const LauncherReading &b)
{
    if (a.index() != b.index())
        return false;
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

bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xef\xbb\xbf") || bytes.startsWith("\xfe\xff")
            || bytes.startsWith("\xff\xfe") || bytes.startsWith(QByteArray("\0\0\xfe\xff", 4));
}

// The launcher's reading of a file through the stream alone, chunk by chunk,
// however small the file.
LauncherReading streamedReading(QByteArray &bytes)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QTextStream in(&device);
    in.setEncoding(QStringConverter::System);
    in.setAutoDetectUnicode(true);
    return parseLauncher(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes
            = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const LauncherReading reading = readLauncher(device);

    // A small file is decoded whole; it must read as the stream reads it. The
    // stream decodes 16 KiB at a time, and where invalid UTF-8 straddles that
    // edge its decoder loses characters, so the two agree within one buffer.
    if (bytes.size() <= 16384)
        FUZZ_CHECK(sameReading(reading, streamedReading(bytes)));

    // Without a byte-order mark the file is read as UTF-8 here. The decoder
    // keeps state as the stream's does: an incomplete sequence at the very
    // end waits for bytes that never come and is left out.
    if (!startsWithByteOrderMark(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        FUZZ_CHECK(sameReading(reading, parseLauncherText(utf8.decode(bytes))));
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
