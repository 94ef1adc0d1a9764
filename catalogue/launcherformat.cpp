#include "launcherformat.h"

#include <QIODevice>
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
// stand. The text is read in chunks, so a long line is held once, not twice
// as QTextStream::readLine() holds it.
class LineReader
{
public:
    explicit LineReader(QTextStream &in)
        : in(in)
    { }

    QString next()
    {
        ++current.number;
        current.pastEnd = current.pastEnd || !fill();
        QString line;
        while (!current.pastEnd) {
            const qsizetype end = chunk.indexOf(u'\n', offset);
            if (end >= 0) {
                line += QStringView(chunk).sliced(offset, end - offset);
                offset = end + 1;
                break;
            }
            line += QStringView(chunk).sliced(offset);
            offset = chunk.size();
            if (!fill())
                break;
        }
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
        chunk = in.read(chunkLength);
        offset = 0;
        return !chunk.isEmpty();
    }

    static constexpr qint64 chunkLength = 1 << 16;
    QTextStream &in;
    QString chunk;
    qsizetype offset = 0;
    LauncherLine current;
};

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

} // namespace

LauncherReading parseLauncher(QTextStream &in)
{
    LineReader lines(in);
    LauncherCampaign campaign;
    campaign.name = lines.next();
    if (campaign.name.isEmpty())
        return LauncherRejection {LauncherRule::CampaignNameNotEmpty, lines.line()};
    const std::optional<CampaignMode> mode = modeOfModeLine(lines.next());
    if (!mode)
        return LauncherRejection {LauncherRule::KnownMode, lines.line()};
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
    if (campaign.maps.isEmpty())
        return LauncherRejection {LauncherRule::FirstMapNameNotEmpty, lines.line()};
    return campaign;
}

LauncherReading parseLauncherText(const QString &text)
{
    QString shared = text;
    QTextStream in(&shared, QIODevice::ReadOnly);
    return parseLauncher(in);
}

LauncherReading readLauncher(QIODevice &device)
{
    QTextStream in(&device);
    in.setEncoding(QStringConverter::System);
    in.setAutoDetectUnicode(true);
    return parseLauncher(in);
}
