// SPDX-License-Identifier: MIT
// Fuzzes the texture reader with whole files as bytes, and the material
// lookup with the same bytes as a material's text. Beyond crashes, hangs and
// sanitizer faults it checks that a texture gives either an image within the
// format's sides or a reason and a place inside the file; that it reads the
// same from a device where it lies amid other bytes, as inside a pack; that
// it asks only for bytes inside the file, no more than a header, a resource
// directory and one image; that for a box it picks a mipmap large enough to
// fit to it; and that every path a material leads to stays
// below materials/ and passes the name check.
#include "catalogue/picturefile.h"
#include "formats/vmt.h"
#include "formats/vtf.h"
#include "fuzzcheck.h"

#include <QBuffer>
#include <QSize>

namespace {

bool sameResult(const VtfResult &a, const VtfResult &b)
{
    return a.image == b.image && a.error == b.error && a.offset == b.offset;
}

void checkTexture(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    qint64 asked = 0;
    const VtfResult result = decodeVtf(size, [&](qint64 offset, qint64 length) {
        FUZZ_CHECK(offset >= 0 && length >= 0 && length <= size - offset);
        asked += length;
        return bytes.mid(offset, length);
    });
    if (result.image.isNull()) {
        FUZZ_CHECK(!result.error.isEmpty());
        FUZZ_CHECK(result.offset >= 0 && result.offset <= size);
    } else {
        FUZZ_CHECK(result.error.isEmpty() && result.offset == -1);
        FUZZ_CHECK(result.image.width() >= 1 && result.image.width() <= vtfSideLimit);
        FUZZ_CHECK(result.image.height() >= 1 && result.image.height() <= vtfSideLimit);
        // The header, 32 resources at most, one image of at most 4 bytes a
        // pixel or one 16-byte block.
        const qint64 image = qint64(result.image.width()) * result.image.height() * 4;
        FUZZ_CHECK(asked <= 80 + 32 * 8 + std::max<qint64>(image, 16));
    }
    FUZZ_CHECK(sameResult(decodeVtf(bytes), result));

    // For the details panel's label: the same verdict, and a mipmap no larger
    // than the largest, yet as large as the largest fitted to the label.
    const QSize box(375, 500);
    const VtfResult shown = decodeVtf(bytes, box);
    FUZZ_CHECK(shown.image.isNull() == result.image.isNull() && shown.error == result.error);
    if (!result.image.isNull()) {
        const QSize largest = result.image.size();
        const QSize fitted = largest.width() > box.width() || largest.height() > box.height()
                ? largest.scaled(box, Qt::KeepAspectRatio)
                : largest;
        FUZZ_CHECK(shown.image.width() <= largest.width()
                   && shown.image.height() <= largest.height());
        FUZZ_CHECK(shown.image.width() >= fitted.width()
                   && shown.image.height() >= fitted.height());
    }

    QByteArray pack = QByteArray(7, 'p') + bytes + QByteArray(5, 'q');
    QBuffer device(&pack);
    device.open(QIODevice::ReadOnly);
    FUZZ_CHECK(sameResult(decodeVtf(device, 7, size), result));
}

bool isContentPath(const QString &path)
{
    return path.startsWith(QStringLiteral("materials/"), Qt::CaseInsensitive)
            && checkPictureName(path) == PictureNameFault::None;
}

// Every path exists; every material holds the input.
void checkMaterial(const QByteArray &bytes)
{
    const ContentFiles files {[&bytes](const QString &path) -> std::optional<qint64> {
                                  FUZZ_CHECK(isContentPath(path));
                                  return bytes.size();
                              },
                              [&bytes](const QString &path) {
                                  FUZZ_CHECK(isContentPath(path)
                                             && path.endsWith(u".vmt", Qt::CaseInsensitive));
                                  return bytes;
                              }};
    const MenuTexture found = findMenuTexture(QStringLiteral("poster"), files);
    FUZZ_CHECK(found.texture.isEmpty() != found.error.isEmpty());
    // The candidate, an included material, the texture.
    FUZZ_CHECK(found.tried.size() <= 3);
    if (!found.texture.isEmpty())
        FUZZ_CHECK(found.texture.endsWith(u".vtf") && found.tried.last() == found.texture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkTexture(bytes);
    checkMaterial(bytes);
    return 0;
}
