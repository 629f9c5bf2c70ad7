#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct PlatformScreen;

// Who a display is, from its EDID: the same monitor gets the same UUID on every run and on every
// connector, and two different monitors get different ones as long as their EDIDs tell them
// apart. A virtual monitor without EDID is named by its output/monitor name instead.
namespace DisplayIdentity {

struct Edid
{
    QString vendor; // three-letter PNP id
    std::uint16_t product = 0;
    std::uint32_t serial = 0;
    QString serialText; // the serial-number descriptor, when the EDID has one
    QString monitorName; // the monitor-name descriptor, when the EDID has one
};

// Parses the 128-byte base block; absent when it is too short or its header is wrong.
std::optional<Edid> parseEdid(const QByteArray &edid);

// The UUID string of the display: 36 upper-case characters; absent when there is neither a
// usable EDID nor a name.
std::optional<QString> uuid(const PlatformScreen &screen);

// The display's human-readable name: the EDID monitor name, else the platform's name.
QString name(const PlatformScreen &screen);

} // namespace DisplayIdentity
