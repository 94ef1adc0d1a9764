#include "launcherformat.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QTextStream>

// Indexed by CampaignMode.
constexpr const char16_t *modeRowTexts[] = {u"Cooperative", u"Versus", u"Survival"};

QString modeRowText(CampaignMode mode)
{
    return QString::fromUtf16(modeRowTexts[int(mode)]);
}

std::optional<CampaignMode> modeOfRowText(const QString &text)
{
    for (CampaignMode mode :
         {CampaignMode::Cooperative, CampaignMode::Versus, CampaignMode::Survival}) {
        if (text == modeRowText(mode))
            return mode;
    }
    return std::nullopt;
}

namespace {

// Hands out the file's lines one by one, counting them. Lines end at a line
// feed or at the end of the file; carriage returns are dropped wherever they
// stand. A stream is read in chunks, so a long line is held once, not twice
// as QTextStream::readLine() holds it.
class LineReader
{
public:
    explicit LineReader(QTextStream &in)
        : in(&in)
    { }

    // The whole text at once.
    explicit LineReader(const QString &text)
        : chunk(text)
        , chunkHasCarriageReturn(text.contains(u'\r'))
    { }

    QString next()
    {
        ++current.number;
        current.pastEnd = current.pastEnd || !fill();
        QString line;
        while (!current.pastEnd) {
            const qsizetype end = chunk.indexOf(u'\n', offset);
            if (end >= 0) {
                // A line within one chunk is copied once, to a string of its size.
                if (line.isNull())
                    line = QStringView(chunk).sliced(offset, end - offset).toString();
                else
                    line += QStringView(chunk).sliced(offset, end - offset);
                offset = end + 1;
                break;
            }
            line += QStringView(chunk).sliced(offset);
            offset = chunk.size();
            if (!fill())
                break;
        }
        if (chunkHasCarriageReturn)
            line.remove(u'\r');
        return line;
    }

    LauncherLine line() const { return current; }

private:
    // Whether text waits to be read, reading the next chunk when needed.
    bool fill()
    {
        if (offset < chunk.size())
            return true;
        if (!in)
            return false;
        chunk = in->read(chunkLength);
        offset = 0;
        // It stays on: a line may span chunks.
        chunkHasCarriageReturn = chunkHasCarriageReturn || chunk.contains(u'\r');
        return !chunk.isEmpty();
    }

    static constexpr qint64 chunkLength = 1 << 16;
    QTextStream *in = nullptr;
    QString chunk;
    // Whether any chunk read so far holds a carriage return: most files have
    // none, and looking in each line costs as much as finding its end.
    bool chunkHasCarriageReturn = false;
    qsizetype offset = 0;
    LauncherLine current;
};

} // namespace

std::optional<CampaignMode> modeOfModeLine(const QString &line)
{
    const QString lowered = line.toLower();
    if (lowered == u"cooperative")
        return CampaignMode::Cooperative;
    if (lowered == u"versus")
        return CampaignMode::Versus;
    if (lowered == u"survival")
        return CampaignMode::Survival;
    return std::nullopt;
}

// The format's rules, line by line.
static LauncherReading parseLines(LineReader &lines)
{
    LauncherCampaign campaign;
    campaign.name = lines.next();
    if (campaign.name.isEmpty())
        return LauncherRejection {LauncherRule::CampaignNameNotEmpty, lines.line(), campaign.name};
    QString modeLine = lines.next();
    const std::optional<CampaignMode> mode = modeOfModeLine(modeLine);
    if (!mode)
        return LauncherRejection {LauncherRule::KnownMode, lines.line(), std::move(modeLine)};
    campaign.mode = *mode;
    campaign.creator = lines.next();
    campaign.webAddress = lines.next();
    campaign.pictureFile = lines.next();

    // Only the map name decides whether the list goes on.
    QString title = lines.next();
    QString name = lines.next();
    while (!name.isEmpty()) {
        campaign.maps.append({std::move(title), std::move(name)});
        title = lines.next();
        name = lines.next();
    }
    campaign.mapListEnd = lines.line();
    campaign.unpairedTitle = std::move(title);
    if (campaign.maps.isEmpty())
        return LauncherRejection {LauncherRule::FirstMapNameNotEmpty, lines.line(), name};
    return campaign;
}

LauncherReading parseLauncher(QTextStream &in)
{
    LineReader lines(in);
    return parseLines(lines);
}

LauncherReading parseLauncherText(const QString &text)
{
    LineReader lines(text);
    return parseLines(lines);
}

LauncherReading readLauncher(QIODevice &device)
{
    // A file of a launcher file's usual size is decoded at once, as the
    // stream below decodes it: one stream costs more than reading the file.
    // Larger ones are streamed, read no further than the verdict needs. The
    // size is not asked for: that costs a system call, as much as the read.
    constexpr qint64 wholeFileLimit = 1 << 16;
    if (!device.isSequential()) {
        const qint64 start = device.pos();
        const QByteArray bytes = device.read(wholeFileLimit + 1);
        if (bytes.size() <= wholeFileLimit) {
            QStringDecoder decoder(
                    QStringConverter::encodingForData(bytes).value_or(QStringConverter::System));
            return parseLauncherText(decoder.decode(bytes));
        }
        device.seek(start);
    }
    QTextStream in(&device);
    in.setEncoding(QStringConverter::System);
    in.setAutoDetectUnicode(true);
    return parseLauncher(in);
}
