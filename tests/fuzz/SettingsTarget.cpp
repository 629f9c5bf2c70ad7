// The settings file, as every reader of it at start takes it: whatever the file holds, each
// setting reads as a value its control offers (or its default), the chords read without harm,
// and once the program writes the file, it reads back what was written.
#include "FuzzTarget.h"

#include "Hotkeys/HotkeyBindings.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaProperty>

#include <cstring>

namespace {

struct Rig
{
    QDir dir{FuzzTarget::scratchFolder()};
    QString file = dir.filePath(QStringLiteral("settings/com.orvaneapp.paneloom.json"));
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

// Both ends count as inside. NaN fails both comparisons, so a setting that reads as NaN breaks the
// check instead of slipping through.
bool within(double value, Preferences::Range range)
{
    return value >= range.lowest && value <= range.highest;
}

// Every setting of both, compared as stored: numbers bit for bit.
bool sameSettings(const Preferences &a, const Preferences &b)
{
    const QMetaObject *meta = a.metaObject();
    // Starting at propertyOffset() leaves out the properties inherited from the base class, such
    // as objectName, and covers a newly declared property without a change here.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QVariant left = meta->property(i).read(&a);
        const QVariant right = meta->property(i).read(&b);
        if (left.metaType() == QMetaType::fromType<double>()) {
            const double x = left.toDouble(), y = right.toDouble();
            // Comparing the bytes tells 0.0 from -0.0, which == treats as equal, and lets a NaN
            // match itself when its bits are the same.
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
        } else if (left != right) {
            return false;
        }
    }
    return true;
}

// Handed to each Preferences here as its login item callback, so that no run changes the login
// item.
void noLoginItem(bool) { }

} // namespace

QList<QByteArray> FuzzTarget::seeds()
{
    UserDefaults every{QString()};
    Preferences prefs(every, noLoginItem);
    // The setters and persist() must come before every.all() below, since the first seed is what
    // the store holds at that moment.
    prefs.setOverlayOpacity(0.7);
    prefs.setShowZoneNumbers(false);
    prefs.setZoneGap(12);
    prefs.setScreenMargin(40);
    prefs.setSnapModifier(SnapModifier::option);
    prefs.setSpanModifier(SnapModifier::none);
    prefs.setHoldToPreviewDelay(1.5);
    prefs.setAppearance(AppearanceMode::dark);
    prefs.setUseCustomAccent(true);
    prefs.setCustomAccent(QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    prefs.setFocusDimOpacity(0.15);
    HotkeyBindings bindings(every);
    bindings.persist();
    return {QJsonDocument(every.all()).toJson(QJsonDocument::Indented),
        R"({"useCustomAccent": true, "customAccentRed": 70000, "customAccentGreen": -70000})",
        R"({"zoneGap": 1e300, "screenMargin": 100000, "overlayOpacity": 3e9, "holdToPreviewDelay": -400})",
        R"({"hotkeyBindings.v1": {"focusMode": {"keyCode": 47, "modifiers": 786432}}, "appearance": "Dark"})"};
}

QList<QByteArray> FuzzTarget::dictionary()
{
    QList<QByteArray> words{"true", "false", "null", "0", "1", "-1", "0.5", "1e300", "-1e300", "1e999", "70000",
        "-70000", "3e9", "1e7", "100000", "-400", "[]", "{}", "\"\"", "\"shift\"", "\"none\"", "\"dark\"", "\"system\"",
        "\"keyCode\"", "\"modifiers\"", "\"hotkeyBindings.v1\"", "\"hotkeyBindings.knownActions\"",
        "{\"keyCode\": 47, \"modifiers\": 786432}", "\"\\u0000\"", "\"" + QByteArray(5000, 'x') + "\""};
    const QMetaObject &meta = Preferences::staticMetaObject;
    // Adds each property name as a quoted JSON string, so a mutation can put a setting's name in
    // as a key; the list follows the class by itself.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        words.append('"' + QByteArray(meta.property(i).name()) + '"');
    return words;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Rig &r = rig();
    // A fresh folder each time: a file the store refused is set aside beside it.
    QDir folder = QFileInfo(r.file).dir();
    // The folder goes with everything in it, so it has to be made again before the file can be
    // opened for writing.
    folder.removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder.path()));
    {
        // The scope ends before the store is made, so the input is flushed and closed by the time
        // it is read.
        QFile file(r.file);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    UserDefaults store(r.file);
    // Only the tally depends on this: an input of {} parses but holds no entries, so it counts as
    // refused. The checks below run either way, since settings must also read well from an empty
    // store.
    const bool taken = !store.all().isEmpty();
    ++(taken ? FuzzTarget::outcomes().accepted : FuzzTarget::outcomes().refused);
    const Preferences prefs(store, noLoginItem);
    // Nothing reads the bindings afterwards; constructing them from the input's entries is the
    // test, which a crash would fail.
    HotkeyBindings bindings(store);

    FUZZ_CHECK(within(prefs.overlayOpacity(), Preferences::overlayOpacityRange));
    FUZZ_CHECK(within(prefs.zoneGap(), Preferences::spacingRange));
    FUZZ_CHECK(within(prefs.screenMargin(), Preferences::spacingRange));
    FUZZ_CHECK(within(prefs.holdToPreviewDelay(), Preferences::holdToPreviewDelayRange));
    FUZZ_CHECK(within(prefs.customAccentRed(), Preferences::accentComponentRange));
    FUZZ_CHECK(within(prefs.customAccentGreen(), Preferences::accentComponentRange));
    FUZZ_CHECK(within(prefs.customAccentBlue(), Preferences::accentComponentRange));
    FUZZ_CHECK(within(prefs.focusDimOpacity(), Preferences::focusDimOpacityRange));
    // QColor gives the spec ExtendedRgb or Invalid for components outside 0 to 1, so plain Rgb
    // shows that the three components made an ordinary colour.
    FUZZ_CHECK(prefs.customAccent().spec() == QColor::Rgb);

    // Whatever the program writes next, the file then holds everything it had, and reads back.
    if (!store.set(QStringLiteral("fuzzReadBack"), true))
        return 0;
    // A second store on the same path takes its values from the disk, so comparing it with `store`
    // checks the written file and not the memory of the first.
    UserDefaults reread(r.file);
    FUZZ_CHECK(reread.all() == store.all());
    // Doubles must survive being written as text and parsed again without losing a bit.
    FUZZ_CHECK(sameSettings(Preferences(reread, noLoginItem), prefs));
    return 0;
}
