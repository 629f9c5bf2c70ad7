// The layout import, from the file's bytes to the saved library: whatever a file holds, the
// import refuses it and changes nothing, or takes it in with every layout within the bounds,
// names unique, and a library file that reads back as it was saved.
#include "FuzzTarget.h"

#include "Editor/LayoutBundle.h"
#include "Editor/LayoutImport.h"
#include "Persistence/LayoutStore.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// The members initialise in the order they are declared: `file` and `store` take their paths from
// `dir`, and `initial` copies the layouts the store holds before any input is imported.
struct Rig
{
    QDir dir{FuzzTarget::scratchFolder()};
    QString file = dir.filePath(QStringLiteral("Layouts.json"));
    LayoutStore store{dir.filePath(QStringLiteral("Paneloom/library.json"))};
    QList<Layout> initial = store.layouts();
};

// Built on the first call and kept for the whole process, so the library carries over from one
// input to the next unless a run puts it back.
Rig &rig()
{
    static Rig instance;
    return instance;
}

Zone zone(double x, double y, double w, double h, std::optional<QString> name = std::nullopt)
{
    return Zone{QUuid::createUuid(), QRectF(x, y, w, h), std::move(name)};
}

} // namespace

QList<QByteArray> FuzzTarget::seeds()
{
    const double third = 1.0 / 3.0;
    const QList<Layout> layouts{
        Layout{QUuid::createUuid(), QString::fromUtf8("Wörk \"A\"/B"),
            {zone(0, 0, third, 1, QStringLiteral("Left")), zone(third, 0, third, 0.5),
                zone(third, 0.5, third, 0.5, QString()),
                zone(2 * third, 0, third, 1, QString::fromUtf8("Right 🪟\n"))},
            true},
        Layout{QUuid::createUuid(), QStringLiteral("Three Columns"),
            {zone(0, 0, 0.5, 0.5, QStringLiteral("1,1")), zone(0.5, 0, 0.5, 0.5), zone(-0.001, 0.5, 1.001, 0.5)},
            false},
        Layout{QUuid::createUuid(), QStringLiteral("Three Columns (2)"), {}, false},
    };
    const QByteArray bundle = LayoutBundle{1, layouts}.encoded().value();
    // The same layouts as a bare array, written compactly.
    QByteArray bare = bundle;
    // Keeps the text from the first opening bracket to the last closing one, both included: an
    // object such as {"layouts": [...], "version": 1} becomes [...]. This holds because no layout
    // or zone name above contains a square bracket.
    bare = bare.mid(bare.indexOf('['));
    bare.truncate(bare.lastIndexOf(']') + 1);
    return {bundle, bare.simplified(),
        LayoutBundle{7, {Layout{QUuid::createUuid(), QString(LayoutImport::maxNameLength, u'n'), {}, false}}}
            .encoded()
            .value()};
}

QList<QByteArray> FuzzTarget::dictionary()
{
    return {"\"layouts\"", "\"version\"", "\"zones\"", "\"rect\"", "\"name\"", "\"id\"", "\"autoFill\"", "true",
        "false", "null", "0", "1", "-0.001", "1.001", "0.5", "1e300", "-1e300", "1e999", "70000", "3e9", "-400",
        "[[0,0],[1,1]]", "[[0.5,0],[0.5,1]]", "[]", "{}", "\"\"", "\"Three Columns\"", "\" (2)\"",
        "\"11111111-1111-4111-8111-111111111111\"", "\"{11111111-1111-4111-8111-111111111111}\"", "\"\\u0000\"",
        "\"\\ud800\"", "[" + QByteArray(2000, '1') + "]", "\"" + QByteArray(LayoutImport::maxNameLength, 'x') + "\""};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Rig &r = rig();
    {
        // The inner scope closes the file, and so flushes its buffer, before the import opens the
        // same path. Truncate drops the tail a longer earlier input would leave.
        QFile file(r.file);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    // A copy, not a reference, so it still shows the old library after the import has changed the
    // store.
    const QList<Layout> before = r.store.layouts();
    const LayoutImport::Result result = LayoutImport::importFile(r.file, r.store);
    // A refusal leaves the library equal to `before`, so this path can return without restoring
    // anything.
    if (!result.error.isEmpty()) {
        ++FuzzTarget::outcomes().refused;
        FUZZ_CHECK(result.addedIDs.isEmpty());
        FUZZ_CHECK(r.store.layouts() == before);
        return 0;
    }
    ++FuzzTarget::outcomes().accepted;

    const QList<Layout> &after = r.store.layouts();
    FUZZ_CHECK(!result.addedIDs.isEmpty());
    FUZZ_CHECK(after.size() == before.size() + result.addedIDs.size());
    FUZZ_CHECK(after.mid(0, before.size()) == before);
    QSet<QString> names;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const Layout &layout = after.at(i);
        // Layouts that were there before the import are exempt, but their names still go into the
        // set, so an imported name that repeats one of them fails, as does one that repeats an
        // earlier import.
        FUZZ_CHECK(!names.contains(layout.name) || i < before.size());
        names.insert(layout.name);
        if (i < before.size())
            continue;
        // Imports follow the old layouts in the order of `addedIDs`: with 3 layouts before and 2
        // added, index 4 must carry addedIDs.at(1).
        FUZZ_CHECK(layout.id == result.addedIDs.at(i - before.size()));
        FUZZ_CHECK(!layout.autoFill);
        FUZZ_CHECK(layout.zones.size() <= LayoutImport::maxZonesPerLayout);
        for (const Zone &z : layout.zones) {
            FUZZ_CHECK(LayoutImport::isDisplayFraction(z.rect));
            FUZZ_CHECK(!z.name || z.name->size() <= LayoutImport::maxNameLength);
        }
    }

    // What the import saved is what the next start reads.
    FUZZ_CHECK(LayoutStore(r.store.fileURL()).layouts() == after);
    // Puts the library back so that accepted inputs don't pile up over the runs. It comes last
    // because `after` is bound by reference to what the store returned, and the checks above need
    // the imported state.
    r.store.setLayouts(r.initial);
    r.store.save();
    return 0;
}
