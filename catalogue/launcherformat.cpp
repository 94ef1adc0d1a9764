// SPDX-License-Identifier: MIT
#include "launcherformat.h"

#include "io/regularfile.h"

#include <QFile>
#include <QStringDecoder>

// Indexed by CampaignMode.
constexpr const char16_t *modeRowTexts[] = {u"Cooperative", u"Versus", u"Survival"};
constexpr const char16_t *gameModeWords[] = {u"coop", u"versus", u"survival"};

QString modeRowText(CampaignMode mode)
{
    return QString::fromUtf16(modeRowTexts[int(mode)]);
}

QString gameModeWord(CampaignMode mode)
{
    return QString::fromUtf16(gameModeWords[int(mode)]);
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

// A file is read in chunks of this length.
constexpr qint64 chunkLength = 1 << 16;

// The encoding of a file that begins with `bytes` (four at least, or the
// whole file): the one its byte-order mark names, else the system's 8-bit one.
QStringConverter::Encoding encodingOf(QByteArrayView bytes)
{
    return QStringConverter::encodingForData(bytes).value_or(QStringConverter::System);
}

// Where a chunk of bytes may end so that the decoder holds nothing back.
// Qt's stateful UTF-8 decoder loses characters when an invalid sequence
// straddles two calls, so a byte-wise encoding is cut only after a byte that
// no multi-byte sequence holds: ASCII in UTF-8, and below 0x40 in every
// Windows code page (their trail bytes start there). The UTF-16 and UTF-32
// decoders keep a split unit exactly, so they take any cut. Qt 6.4's decoder
// of the Windows code page drops a NUL that ends a piece, taking it for a
// terminator: there a piece never ends with a NUL. 0 when the bytes allow no
// cut.
qsizetype cleanCut(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    uchar lowest = 0x00;
    uchar limit = 0x80;
    if (encoding == QStringConverter::System) {
#ifdef Q_OS_WIN
        lowest = 0x01;
        limit = 0x40;
#endif
    } else if (encoding != QStringConverter::Utf8) {
        return bytes.size();
    }
    for (qsizetype end = bytes.size(); end > 0; --end) {
        const uchar last = uchar(bytes[end - 1]);
        if (last >= lowest && last < limit)
            return end;
    }
    return 0;
}

// The text of a launcher file, decoded piece by piece with one decoder as it
// is read in chunks, up to launcherSizeLimit bytes.
class ChunkDecoder
{
public:
    explicit ChunkDecoder(QIODevice &device)
        : device(device)
        , sequential(device.isSequential())
    { }

    // The next piece of text, never empty before the end of the file.
    QString next()
    {
        while (!atEnd) {
            readChunk();
            if (!decoder.isValid())
                continue;
            qsizetype cut = pending.size();
            if (!atEnd) {
                cut = cleanCut(QByteArrayView(pending).sliced(searched), encoding);
                if (cut == 0) {
                    searched = pending.size();
                    continue;
                }
                cut += searched;
            }
            QString text = decoder.decode(QByteArrayView(pending).first(cut));
            pending.remove(0, cut);
            // What is left lies past the last place to cut.
            searched = pending.size();
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }

    // Whether the file held more than launcherSizeLimit bytes.
    bool overLimit() const { return bytesRead > launcherSizeLimit; }
    qint64 bytesSeen() const { return bytesRead; }

private:
    void readChunk()
    {
        // One byte past the limit tells a file that grew past it.
        const qint64 wanted = qMin(chunkLength, launcherSizeLimit + 1 - bytesRead);
        // Read behind what is held back, into room that stays for the next read.
        const qsizetype held = pending.size();
        pending.resize(held + wanted);
        const qint64 got = qMax<qint64>(device.read(pending.data() + held, wanted), 0);
        pending.resize(held + got);
        bytesRead += got;
        // A file's device fills every read it can, so a short one is the end.
        atEnd = got == 0 || (!sequential && got < wanted) || overLimit();
        // A byte-order mark takes up to four bytes.
        if (!decoder.isValid() && (pending.size() >= 4 || atEnd)) {
            encoding = encodingOf(pending);
            decoder = QStringDecoder(encoding);
        }
    }

    QIODevice &device;
    const bool sequential;
    QStringConverter::Encoding encoding = QStringConverter::System;
    QStringDecoder decoder;
    QByteArray pending; // read, not yet decoded
    qsizetype searched = 0; // leading bytes of `pending` known to hold no place to cut
    qint64 bytesRead = 0;
    bool atEnd = false;
};

// Hands out the file's lines one by one, counting them. Lines end at a line
// feed or at the end of the file; carriage returns are dropped wherever they
// stand. The text comes in pieces, so a long line is held once, not twice
// as QTextStream::readLine() holds it.
class LineReader
{
public:
    explicit LineReader(ChunkDecoder &source)
        : source(&source)
    { }

    // The whole text at once.
    explicit LineReader(const QString &text)
        : chunk(text)
    { }

    QString next()
    {
        ++current.number;
        current.pastEnd = current.pastEnd || !fill();
        QString line;
        while (!current.pastEnd) {
            const qsizetype end = chunk.indexOf(u'\n', offset);
            if (end >= 0) {
                // A line within one piece is copied once, to a string of its
                // size: appended, it keeps spare room (10,000 files: +33 MiB
                // against +29 MiB).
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
        line.remove(u'\r');
        return line;
    }

    LauncherLine line() const { return current; }

private:
    // Whether text waits to be read, decoding the next piece when needed.
    bool fill()
    {
        if (offset < chunk.size())
            return true;
        if (!source)
            return false;
        chunk = source->next();
        offset = 0;
        return !chunk.isEmpty();
    }

    ChunkDecoder *source = nullptr;
    QString chunk;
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
static LauncherReading parseLines(LineReader &lines, LauncherProblems problems)
{
    LauncherCampaign campaign;
    std::optional<LauncherRejection> rejection;
    // Notes a broken rule; whether reading stops there.
    const auto broken = [&](LauncherRule rule, const QString &text) {
        if (!rejection)
            rejection = LauncherRejection {rule, lines.line(), text, {}, {}};
        else
            rejection->further.append({rule, lines.line(), text});
        return problems == LauncherProblems::First;
    };
    campaign.name = lines.next();
    if (campaign.name.isEmpty() && broken(LauncherRule::CampaignNameNotEmpty, campaign.name))
        return *rejection;
    QString modeLine = lines.next();
    const std::optional<CampaignMode> mode = modeOfModeLine(modeLine);
    if (!mode && broken(LauncherRule::KnownMode, modeLine))
        return *rejection;
    campaign.mode = mode.value_or(CampaignMode::Cooperative);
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
    if (campaign.maps.isEmpty() && broken(LauncherRule::FirstMapNameNotEmpty, name))
        return *rejection;
    if (rejection) {
        rejection->fields = std::move(campaign);
        return *rejection;
    }
    return campaign;
}

LauncherReading parseLauncherText(const QString &text, LauncherProblems problems)
{
    LineReader lines(text);
    return parseLines(lines, problems);
}

LauncherReading parseLauncherBytes(QByteArrayView bytes, LauncherProblems problems)
{
    return parseLauncherText(QStringDecoder(encodingOf(bytes)).decode(bytes), problems);
}

LauncherReading readLauncher(QIODevice &device, LauncherProblems problems)
{
    if (!device.isSequential()) {
        const qint64 size = device.size() - device.pos();
        if (size > launcherSizeLimit)
            return LauncherTooLarge {size};
    }
    ChunkDecoder text(device);
    LineReader lines(text);
    LauncherReading reading = parseLines(lines, problems);
    if (text.overLimit())
        return LauncherTooLarge {text.bytesSeen()};
    return reading;
}

std::optional<LauncherReading> readLauncherAt(const QString &path)
{
    // What readLauncher reads of a file of one chunk, all of it, is read in
    // the fewest system calls; a longer file in chunks.
    const FileReading small = readRegularFile(path, chunkLength);
    if (small.opening.kind != FileOpening::Opened)
        return std::nullopt;
    if (!small.tooLarge)
        return parseLauncherBytes(small.bytes);
    QFile file;
    if (openRegularFile(file, path).kind != FileOpening::Opened)
        return std::nullopt;
    return readLauncher(file);
}
