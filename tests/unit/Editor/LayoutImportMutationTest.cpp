#include "Editor/LayoutBundle.h"
#include "Editor/LayoutImport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

// A file with the variety an import meets: several layouts, named and unnamed zones, escapes,
// non-ASCII text, small and long numbers.
QByteArray validFile()
{
    const double third = 1.0 / 3.0;
    const QList<Layout> layouts{
        Layout{QUuid::createUuid(), QString::fromUtf8("Wörk \"A\"/B"),
            {Zone{QUuid::createUuid(), QRectF(0, 0, third, 1), QStringLiteral("Left")},
                Zone{QUuid::createUuid(), QRectF(third, 0, third, 0.5), std::nullopt},
                Zone{QUuid::createUuid(), QRectF(third, 0.5, third, 0.5), QString()},
                Zone{QUuid::createUuid(), QRectF(2 * third, 0, third, 1), QString::fromUtf8("Right 🪟\n")}},
            true},
        Layout{QUuid::createUuid(), QStringLiteral("Grid"),
            {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 0.5), QStringLiteral("1,1")},
                Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 0.5), QStringLiteral("1,2")},
                Zone{QUuid::createUuid(), QRectF(0, 0.5, 0.5, 0.5), QStringLiteral("2,1")},
                Zone{QUuid::createUuid(), QRectF(0.5, 0.5, 0.5, 0.5), QStringLiteral("2,2")}},
            false},
        Layout{QUuid::createUuid(), QStringLiteral("Grid"), {}, false},
    };
    return LayoutBundle{1, layouts}.encoded().value();
}

// Checked here in plain terms rather than through the importer's own rule.
bool onTheDisplay(const QRectF &r)
{
    return r.x() >= -0.001 && r.y() >= -0.001 && r.width() > 0 && r.height() > 0 && r.x() + r.width() <= 1.001
        && r.y() + r.height() <= 1.001;
}

} // namespace

// Damaged copies of a good file: one to four bytes changed, or the file cut short, or both.
// None may crash the importer (this runs under the sanitizers in CI), and whatever it accepts
// must be fit for the library.
TEST(LayoutImportMutation, DamagedFilesAreRefusedOrSafe)
{
    const QByteArray original = validFile();
    const QList<Layout> library{
        Layout{QUuid::createUuid(), QStringLiteral("Grid"), {}, false},
    };
    std::mt19937 random(20250314);
    const auto below = [&random](qsizetype n) {
        return static_cast<qsizetype>(std::uniform_int_distribution<qint64>(0, n - 1)(random));
    };
    // Bytes that turn up in JSON, so that many mutants stay well-formed and reach the checks
    // after parsing; the rest are random.
    const QByteArray interesting = "0123456789.-+eE\"\\/[]{},:tfn \n\xff\xc3";

    int accepted = 0;
    int refused = 0;
    constexpr int mutants = 24000;
    for (int i = 0; i < mutants; ++i) {
        QByteArray bytes = original;
        const int kind = i % 4;
        if (kind != 3) {
            for (int flips = 1 + i % 4; flips > 0; --flips) {
                const qsizetype at = below(bytes.size());
                bytes[at] = below(2) ? interesting.at(below(interesting.size()))
                                     : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            }
        }
        if (kind >= 2)
            bytes.truncate(below(bytes.size() + 1));

        const LayoutImport::Prepared prepared = LayoutImport::prepare(bytes, QStringLiteral("m.json"), library);
        if (!prepared.error.isEmpty()) {
            ++refused;
            EXPECT_TRUE(prepared.layouts.isEmpty());
            continue;
        }
        ++accepted;
        ASSERT_FALSE(prepared.layouts.isEmpty()) << bytes.toStdString();
        QSet<QString> names{QStringLiteral("Grid")};
        for (const Layout &layout : prepared.layouts) {
            EXPECT_FALSE(layout.autoFill);
            EXPECT_FALSE(names.contains(layout.name)) << layout.name.toStdString();
            names.insert(layout.name);
            for (const Zone &zone : layout.zones)
                ASSERT_TRUE(onTheDisplay(zone.rect)) << bytes.toStdString();
        }
    }
    // Both outcomes must actually occur, or the mutations test nothing.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, mutants / 2);
}
