/*
 * Derives a stable UUID and a readable name for a display. Both uuid() and name() run parseEdid()
 * on the raw bytes afresh and fall back to the platform's name, uuid() when the block cannot be
 * parsed and name() also when it holds no monitor name. Nothing is cached, so the same input gives
 * the same result at every call.
 */
#include "Display/DisplayIdentity.h"

#include "Platform/DisplaySystem.h"

#include <QUuid>

namespace {

// The namespace of the name-based display UUIDs. Changing it changes every stored display id.
const QUuid displayNamespace(QStringLiteral("{6F1D3C2A-8B47-4E55-9A0C-2E7B5D41C9F3}"));

QString descriptorText(const unsigned char *block)
{
    // Text descriptors hold up to 13 characters, ended by a line feed and padded with spaces.
    QByteArray text(reinterpret_cast<const char *>(block + 5), 13);
    // A text that fills all 13 bytes has no line feed and is kept whole.
    const int newline = text.indexOf('\n');
    if (newline >= 0)
        text.truncate(newline);
    return QString::fromLatin1(text).trimmed();
}

} // namespace

namespace DisplayIdentity {

std::optional<Edid> parseEdid(const QByteArray &edid)
{
    static const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < 128)
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(edid.constData());
    if (!std::equal(header, header + 8, b))
        return std::nullopt;
    Edid result;
    // Three letters are packed in 5 bits each, high byte first, with 1 standing for A: the bytes
    // 0x04 0x43 give 0x0443, which splits into 1, 2, 3 and reads "ABC".
    const unsigned v = (unsigned(b[8]) << 8) | b[9];
    const char letters[3] = {char('@' + ((v >> 10) & 0x1F)), char('@' + ((v >> 5) & 0x1F)), char('@' + (v & 0x1F))};
    result.vendor = QString::fromLatin1(letters, 3);
    result.product = std::uint16_t(b[10] | (b[11] << 8));
    result.serial = std::uint32_t(b[12]) | (std::uint32_t(b[13]) << 8) | (std::uint32_t(b[14]) << 16)
        | (std::uint32_t(b[15]) << 24);
    // Four 18-byte blocks start at 54, 72, 90 and 108; the last ends at byte 125, inside the 128
    // bytes checked above.
    for (int offset = 54; offset <= 108; offset += 18) {
        const unsigned char *d = b + offset;
        if (d[0] != 0 || d[1] != 0)
            continue; // a detailed timing, not a descriptor
        if (d[3] == 0xFC)
            result.monitorName = descriptorText(d);
        else if (d[3] == 0xFF)
            result.serialText = descriptorText(d);
    }
    return result;
}

std::optional<QString> uuid(const PlatformScreen &screen)
{
    QByteArray key;
    if (auto edid = parseEdid(screen.edid)) {
        // The text is hashed, so a change to its layout changes the UUIDs as surely as a new
        // namespace would. The serial text is filled in last, so a "%1" inside it is not taken for
        // a placeholder.
        key = QStringLiteral("edid:%1:%2:%3:%4")
                  .arg(edid->vendor)
                  .arg(edid->product)
                  .arg(edid->serial)
                  .arg(edid->serialText)
                  .toUtf8();
    } else if (!screen.name.isEmpty()) {
        key = QStringLiteral("output:%1").arg(screen.name).toUtf8();
    } else {
        return std::nullopt;
    }
    return QUuid::createUuidV5(displayNamespace, key).toString(QUuid::WithoutBraces).toUpper();
}

QString name(const PlatformScreen &screen)
{
    if (auto edid = parseEdid(screen.edid); edid && !edid->monitorName.isEmpty())
        return edid->monitorName;
    return screen.name;
}

} // namespace DisplayIdentity
