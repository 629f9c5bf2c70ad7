/*
 * Checks how the desktop's own tiling switches are read, written and reported as conflicts with
 * the snap and span modifiers. The tests on SimulatedTiling cover NativeTiling itself: it keeps
 * the values it last read, and signals only when they differ. The tests on MutterTilingBackend put
 * a fake gsettings script first on PATH and wait for its answers, which arrive after the call that
 * asked for them. Reading starts when NativeTiling is made, so the fake or simulated desktop must
 * be set up before that.
 */
#include "Settings/NativeTiling.h"
#include "support/LogCursor.h"
#include "support/SimulatedTiling.h"
#include "support/TestMessages.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using Setting = NativeTiling::Setting;

// Raw identifiers in list order, so a comparison also checks the order.
QStringList names(const QList<Setting> &settings)
{
    QStringList out;
    for (Setting s : settings)
        out << NativeTiling::rawValue(s);
    return out;
}

// contains() on a string list wants an equal entry, so the message must match in full, not in
// part.
bool logged(const LogCursor &log, Log::Level level, const QString &message)
{
    return log.messages(QStringLiteral("app"), level).contains(message);
}

} // namespace

TEST(NativeTiling, SettingsKeepTheirIdentifiersAndOrder)
{
    EXPECT_EQ(names(QList<Setting>(NativeTiling::allSettings.begin(), NativeTiling::allSettings.end())),
        (QStringList{QStringLiteral("EnableTilingByEdgeDrag"), QStringLiteral("EnableTopTilingByEdgeDrag"),
            QStringLiteral("EnableTilingOptionAccelerator")}));
    EXPECT_EQ(NativeTiling::title(Setting::edgeDrag), QStringLiteral("Drag windows to screen edges to tile"));
    EXPECT_EQ(NativeTiling::helper(Setting::optionAccelerator),
        QStringLiteral("Conflicts when Option is your snap or span modifier."));
}

// A setting conflicts while it is on, and one never stored counts as on. The accelerator also
// needs Option as the snap or span modifier. In "stored false is off" both modifiers are Option,
// but edge and accelerator are stored as false, so only the untouched top setting is left.
TEST(NativeTiling, ConflictsFollowTheStoredStatesAndTheModifiers)
{
    struct Case
    {
        const char *name;
        std::map<Setting, bool> stored;
        std::vector<Setting> noCounterpart;
        SnapModifier snap;
        SnapModifier span;
        QStringList expected;
    };
    const QString edge = QStringLiteral("EnableTilingByEdgeDrag");
    const QString top = QStringLiteral("EnableTopTilingByEdgeDrag");
    const QString option = QStringLiteral("EnableTilingOptionAccelerator");
    const Case cases[] = {
        {"never touched: all on", {}, {}, SnapModifier::shift, SnapModifier::control, {edge, top}},
        {"snap is option", {}, {}, SnapModifier::option, SnapModifier::control, {edge, top, option}},
        {"span is option", {}, {}, SnapModifier::shift, SnapModifier::option, {edge, top, option}},
        {"stored false is off", {{Setting::edgeDrag, false}, {Setting::optionAccelerator, false}}, {},
            SnapModifier::option, SnapModifier::option, {top}},
        {"stored true", {{Setting::topEdgeDrag, true}}, {}, SnapModifier::none, SnapModifier::none, {edge, top}},
        {"all off", {{Setting::edgeDrag, false}, {Setting::topEdgeDrag, false}, {Setting::optionAccelerator, false}},
            {}, SnapModifier::option, SnapModifier::shift, {}},
        // A desktop with only the edge switch (mutter): the others are off, never conflicts.
        {"edge only", {}, {Setting::topEdgeDrag, Setting::optionAccelerator}, SnapModifier::option,
            SnapModifier::option, {edge}},
        {"edge only, off", {{Setting::edgeDrag, false}}, {Setting::topEdgeDrag, Setting::optionAccelerator},
            SnapModifier::option, SnapModifier::control, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto backend = std::make_unique<SimulatedTiling>();
        // Filled before the backend is handed over, because NativeTiling reads it on construction.
        backend->stored = c.stored;
        backend->noCounterpart = c.noCounterpart;
        NativeTiling tiling(std::move(backend));
        // Settings without a counterpart are listed too, with the value off, so the size is three
        // in each case.
        EXPECT_EQ(tiling.values().size(), 3);
        EXPECT_EQ(names(tiling.conflicts(c.snap, c.span)), c.expected);
    }
}

TEST(NativeTiling, WithoutTilingSettingsNothingIsReadWrittenOrLogged)
{
    auto owned = std::make_unique<SimulatedTiling>();
    // Taken before the move: NativeTiling then owns the backend, and the reference is good only as
    // long as tiling lives.
    SimulatedTiling &backend = *owned;
    backend.available = false;
    NativeTiling tiling(std::move(owned));
    const LogCursor log;

    EXPECT_TRUE(tiling.values().isEmpty());
    EXPECT_TRUE(tiling.conflicts(SnapModifier::option, SnapModifier::option).isEmpty());
    tiling.set(Setting::edgeDrag, false);
    EXPECT_EQ(backend.writes, 0);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_FALSE(tiling.hasCounterpart(Setting::edgeDrag));

    // Settings that appear later show with the next refresh; never set, every one counts as on.
    backend.available = true;
    // The backend has changed but the kept values have not, so there is still no conflict until
    // refresh() reads again.
    EXPECT_TRUE(tiling.conflicts(SnapModifier::shift, SnapModifier::option).isEmpty());
    tiling.refresh();
    // All three, the accelerator among them because span is Option.
    EXPECT_EQ(tiling.conflicts(SnapModifier::shift, SnapModifier::option).size(), 3);
}

TEST(NativeTiling, SetWritesLogsAndReadsBack)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Failed to write sim.tiling EnableTilingByEdgeDrag"));
    auto owned = std::make_unique<SimulatedTiling>();
    SimulatedTiling &backend = *owned;
    NativeTiling tiling(std::move(owned));
    QSignalSpy changed(&tiling, &NativeTiling::valuesChanged);
    const LogCursor log;

    tiling.set(Setting::edgeDrag, false);
    // The fallback is true, so a missing entry would fail; only a value really read as false
    // passes.
    EXPECT_EQ(tiling.values().value(Setting::edgeDrag, true), false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(logged(log, Log::Level::Info, QStringLiteral("Set sim.tiling EnableTilingByEdgeDrag = false")));

    // A refresh that reads the same states does not notify.
    tiling.refresh();
    EXPECT_EQ(changed.count(), 1);

    // A write the desktop refuses is logged, and the switch falls back to what is stored.
    backend.writesFail = true;
    tiling.set(Setting::edgeDrag, true);
    EXPECT_TRUE(logged(log, Log::Level::Error, QStringLiteral("Failed to write sim.tiling EnableTilingByEdgeDrag")));
    EXPECT_EQ(tiling.values().value(Setting::edgeDrag, true), false);
    // The value was false before the refused write and is false after it, so there is nothing to
    // signal.
    EXPECT_EQ(changed.count(), 1);

    // A setting without a counterpart is never written.
    backend.writesFail = false;
    backend.noCounterpart = {Setting::topEdgeDrag};
    // Compared with the count just before the call, so the earlier writes do not matter.
    const int writes = backend.writes;
    tiling.set(Setting::topEdgeDrag, true);
    EXPECT_EQ(backend.writes, writes);

    // A change made elsewhere shows after the next refresh.
    backend.stored[Setting::edgeDrag] = true;
    tiling.refresh();
    EXPECT_EQ(tiling.values().value(Setting::edgeDrag), true);
    EXPECT_EQ(tiling.values().value(Setting::topEdgeDrag, true), false);
    // One signal more, though edgeDrag went on and topEdgeDrag went off since the last one.
    EXPECT_EQ(changed.count(), 2);
}

namespace {

// A stand-in `gsettings` first on PATH: it answers from files in its folder and records each
// argument list it was given, one line per call.
class FakeGsettings
{
public:
    // Needs to be made before the backend that is to find the script, and to outlive it; declared
    // first in a test, it is destroyed last.
    explicit FakeGsettings(const QByteArray &schemas)
    {
        const QString script = m_dir.filePath(QStringLiteral("gsettings"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // Each call is logged before the wait, so a held call already shows in calls(). For "set
        // org.gnome.mutter edge-tiling false", $4 is "false" and goes into the value file, which a
        // later get prints. With no value file, get prints true.
        file.write("#!/bin/sh\n"
                   "here=$(dirname \"$0\")\n"
                   // One write per call: calls answered side by side must not mix their lines.
                   "line=; for a in \"$@\"; do line=\"$line<$a>\"; done; echo \"$line\" >> \"$here/calls\"\n"
                   // A desktop slow to answer: held until the test lets it go.
                   "while [ -f \"$here/hold\" ]; do sleep 0.05; done\n"
                   "case \"$1\" in\n"
                   "  list-schemas) cat \"$here/schemas\" ;;\n"
                   "  get) [ -f \"$here/value\" ] && cat \"$here/value\" || echo true ;;\n"
                   "  set) echo \"$4\" > \"$here/value\" ;;\n"
                   "  *) exit 1 ;;\n"
                   "esac\n");
        // Closed before anything runs it: this flushes the text, and Linux refuses to execute a
        // file that is open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(QStringLiteral("schemas"), schemas);
        m_oldPath = qgetenv("PATH");
        // Put in front of the old PATH, not in its place, because the script itself needs dirname,
        // cat and sleep from there.
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
    }
    // The destructor body runs before the members go, so PATH no longer names the folder when
    // m_dir deletes it.
    ~FakeGsettings() { qputenv("PATH", m_oldPath); }

    // Only the file's presence counts. Calls wait in the script's loop until release() removes it,
    // and notice that within about 0.05 seconds.
    void hold() { writeFile(QStringLiteral("hold"), {}); }
    void release() { QFile::remove(m_dir.filePath(QStringLiteral("hold"))); }

    // Truncating makes each write replace the old content, so a test can change the answer between
    // two reads.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }
    // One entry per call, such as "<get><org.gnome.mutter><edge-tiling>". Before the first call
    // there is no file and the list is empty.
    QStringList calls() const
    {
        QFile file(m_dir.filePath(QStringLiteral("calls")));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

TEST(MutterTilingBackend, AvailableOnlyWithTheMutterSchema)
{
    struct Case
    {
        QByteArray schemas;
        bool available;
    };
    // The schema must be a whole line of the list: "org.gnome.mutter" counts even without a line
    // end, while names that merely begin with it do not.
    const Case cases[] = {
        {"org.gnome.desktop.interface\norg.gnome.mutter\norg.gnome.mutter.keybindings\n", true},
        {"org.gnome.mutter", true},
        {"org.gnome.mutter.keybindings\norg.gnome.mutter.wayland\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schemas.toStdString());
        FakeGsettings gsettings(c.schemas);
        NativeTiling tiling(std::make_unique<MutterTilingBackend>());
        QSignalSpy answered(&tiling, &NativeTiling::valuesChanged);
        // Awaited in the unavailable cases too: the first answer must signal even when the values
        // stay empty.
        ASSERT_TRUE(answered.wait(10000));
        EXPECT_EQ(tiling.values().isEmpty(), !c.available);
        EXPECT_EQ(tiling.hasCounterpart(Setting::edgeDrag), c.available);
        EXPECT_FALSE(tiling.hasCounterpart(Setting::topEdgeDrag));
        EXPECT_FALSE(tiling.hasCounterpart(Setting::optionAccelerator));
    }
}

TEST(MutterTilingBackend, EdgeTilingIsReadAndWrittenThroughGsettings)
{
    FakeGsettings gsettings("org.gnome.mutter\n");
    NativeTiling tiling(std::make_unique<MutterTilingBackend>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tiling.values().isEmpty(); }, 10000));
    // No value file has been written yet, so the script's get answers true.
    EXPECT_EQ(tiling.values().value(Setting::edgeDrag), true);
    EXPECT_EQ(tiling.values().value(Setting::topEdgeDrag, true), false);
    EXPECT_EQ(tiling.values().value(Setting::optionAccelerator, true), false);
    EXPECT_EQ(names(tiling.conflicts(SnapModifier::option, SnapModifier::control)),
        QStringList{QStringLiteral("EnableTilingByEdgeDrag")});

    tiling.set(Setting::edgeDrag, false);
    // set() returns before the desktop has answered, so the new value has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tiling.values().value(Setting::edgeDrag, true); }, 10000));
    EXPECT_TRUE(tiling.conflicts(SnapModifier::option, SnapModifier::control).isEmpty());
    EXPECT_TRUE(gsettings.calls().contains(QStringLiteral("<set><org.gnome.mutter><edge-tiling><false>")));
    EXPECT_TRUE(gsettings.calls().contains(QStringLiteral("<get><org.gnome.mutter><edge-tiling>")));
    // Only the schema list, reads and the one write: the other settings are never asked for.
    for (const QString &call : gsettings.calls())
        EXPECT_TRUE(call == QLatin1String("<list-schemas>") || call.contains(QLatin1String("<edge-tiling>")))
            << call.toStdString();

    // Anything but true or false reads as on.
    gsettings.writeFile(QStringLiteral("value"), "'maybe'\n");
    tiling.refresh();
    // The last value read was false, so turning true shows that the odd text was read and taken as
    // on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiling.values().value(Setting::edgeDrag); }, 10000));
}

// A desktop that takes long to answer never holds the program: construction, refresh and set
// return at once, the last values read show meanwhile, and the answer shows when it comes.
TEST(MutterTilingBackend, ASlowDesktopIsNeverWaitedFor)
{
    FakeGsettings gsettings("org.gnome.mutter\n");
    // Held before the backend is made, so that its very first question hangs.
    gsettings.hold();
    NativeTiling tiling(std::make_unique<MutterTilingBackend>());
    EXPECT_TRUE(tiling.values().isEmpty());
    EXPECT_FALSE(tiling.hasCounterpart(Setting::edgeDrag));
    gsettings.release();
    // A missing entry reads as false here, so only a real answer ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiling.values().value(Setting::edgeDrag) == true; }, 10000));

    gsettings.hold();
    tiling.set(Setting::edgeDrag, false);
    tiling.refresh();
    // The last value read, not the one just asked for: set() does not show its value ahead of the
    // desktop's answer.
    EXPECT_EQ(tiling.values().value(Setting::edgeDrag), true);
    gsettings.release();
    // The refresh was asked for while the write was held, and the value must still end as false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiling.values().value(Setting::edgeDrag) == false; }, 10000));
    EXPECT_TRUE(gsettings.calls().contains(QStringLiteral("<set><org.gnome.mutter><edge-tiling><false>")));

    // Gone while the desktop still works on an answer: nothing answers into it.
    gsettings.hold();
    {
        // Made and destroyed at once, so the destructor runs while the desktop is held.
        NativeTiling leaving(std::make_unique<MutterTilingBackend>());
    }
    gsettings.release();
}
