#include "LayoutLibraryFile.h"
#include "StoreTestSupport.h"

#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"
#include "support/TestMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace LayoutLibraryFile;

// A library large enough to be written out on a worker: its saves return at once, and the file
// follows once the event loop has run; the file only ever moves on to a later save, failures are
// still reported, and a store that goes away writes its last save.
namespace {

QList<Layout> largeLibrary(const QString &firstName)
{
    QList<Layout> layouts;
    const QList<Zone> zones = LayoutTemplates::columns(4);
    for (qsizetype records = 0; records < LayoutStore::encodedAwayFrom; records += 1 + zones.size())
        layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(layouts.size()), zones, false});
    layouts.first().name = firstName;
    return layouts;
}

// Runs the event loop until the store has no save on a worker.
bool saveWritten(const LayoutStore &store)
{
    const QDeadlineTimer deadline(60000);
    while (store.isEncoding() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !store.isEncoding();
}

QString firstNameInFile(const StoreFolder &folder)
{
    const QJsonArray layouts = folder.json(kLibrary).value(QLatin1String("layouts")).toArray();
    return layouts.first().toObject().value(QLatin1String("name")).toString();
}

} // namespace

// A save returns before the file is written; the file then holds the library and reads back whole.
TEST(LayoutStoreLargeSave, TheFileFollowsOnceTheWorkerIsDone)
{
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));
    QSignalSpy saved(&store, &LayoutStore::saved);
    store.setLayouts(largeLibrary(QStringLiteral("First")));
    EXPECT_TRUE(store.save());
    EXPECT_EQ(saved.size(), 1) << "saved() comes at the end of save(), as for a small library";
    EXPECT_TRUE(store.isEncoding());
    EXPECT_NE(firstNameInFile(folder), QStringLiteral("First")) << "written on this thread, not on a worker";

    ASSERT_TRUE(saveWritten(store));
    const LayoutStore reread(folder.file(kLibrary));
    // Compared whole, not printed: a library this large would flood the report.
    EXPECT_TRUE(reread.layouts() == store.layouts());
    EXPECT_TRUE(reread.profiles() == store.profiles());
}

// Saves in a row end with the last one in the file, whichever way each was written: the latest
// of those made while the worker was busy goes next, and one written at once (the library became
// small) is never overwritten by a worker's outdated result.
TEST(LayoutStoreLargeSave, TheFileOnlyMovesOnToLaterSaves)
{
    struct Case
    {
        const char *name;
        std::function<void(LayoutStore &)> then; // after a first save, while the worker is busy
        QString expected; // first layout's name in the file at the end
        qsizetype layouts; // in the file at the end; 0: as many as the large library has
    };
    const Case cases[] = {
        {"renamed twice meanwhile",
            [](LayoutStore &store) {
                for (const char *name : {"Second", "Third"}) {
                    QList<Layout> layouts = store.layouts();
                    layouts.first().name = QString::fromLatin1(name);
                    store.setLayouts(layouts);
                    store.save();
                }
            },
            QStringLiteral("Third"), 0},
        {"made small meanwhile",
            [](LayoutStore &store) {
                store.setLayouts({store.layouts().first()});
                store.save();
            },
            QStringLiteral("First"), 1},
        {"made small, then large again",
            [](LayoutStore &store) {
                store.setLayouts({store.layouts().first()});
                store.save();
                store.setLayouts(largeLibrary(QStringLiteral("Again")));
                store.save();
            },
            QStringLiteral("Again"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        LayoutStore store(folder.file(kLibrary));
        store.setLayouts(largeLibrary(QStringLiteral("First")));
        store.save();
        ASSERT_TRUE(store.isEncoding());
        c.then(store);
        // Whatever the worker still writes out must not land after the last save.
        ASSERT_TRUE(saveWritten(store));
        QCoreApplication::processEvents();
        EXPECT_EQ(firstNameInFile(folder), c.expected);
        const qsizetype stored = folder.json(kLibrary).value(QLatin1String("layouts")).toArray().size();
        EXPECT_EQ(stored, c.layouts ? c.layouts : store.layouts().size());
        EXPECT_TRUE(LayoutStore(folder.file(kLibrary)).layouts() == store.layouts());
    }
}

// The program quitting with a save still on the worker, or one waiting for it, writes the last.
TEST(LayoutStoreLargeSave, AStoreThatGoesAwayWritesItsLastSave)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "a second save waits for the worker" : "one save on the worker");
        StoreFolder folder;
        QList<Layout> last;
        {
            LayoutStore store(folder.file(kLibrary));
            store.setLayouts(largeLibrary(QStringLiteral("First")));
            store.save();
            if (twice) {
                store.setLayouts(largeLibrary(QStringLiteral("Second")));
                store.save();
            }
            ASSERT_TRUE(store.isEncoding());
            last = store.layouts();
        }
        EXPECT_EQ(firstNameInFile(folder), twice ? QStringLiteral("Second") : QStringLiteral("First"));
        EXPECT_TRUE(LayoutStore(folder.file(kLibrary)).layouts() == last);
    }
}

// A library the worker cannot write out (a number JSON cannot hold) is reported as any failed
// save is, once the worker is done, and the file keeps its last content; so is a file that cannot
// be written.
TEST(LayoutStoreLargeSave, FailuresAreReportedWhenTheWorkerIsDone)
{
    StoreFolder folder;
    LayoutStore store(folder.file(kLibrary));
    store.setLayouts(largeLibrary(QStringLiteral("First")));
    store.save();
    ASSERT_TRUE(saveWritten(store));
    const QByteArray good = folder.read(kLibrary);

    QSignalSpy failed(&store, &LayoutStore::saveFailed);
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("LayoutStore save failed: layouts["));
    QList<Layout> layouts = store.layouts();
    layouts.last().zones.first().rect.setWidth(std::nan(""));
    store.setLayouts(layouts);
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(saveWritten(store));
    ASSERT_EQ(failed.size(), 1);
    const QString why = failed.first().first().toString();
    EXPECT_TRUE(why.contains(QStringLiteral("zones[0].rect"))) << why.toStdString();
    EXPECT_EQ(folder.read(kLibrary), good);

    // A folder where the file should be.
    layouts.last().zones.first().rect.setWidth(0.25);
    store.setLayouts(layouts);
    ASSERT_TRUE(QFile::remove(folder.file(kLibrary)));
    ASSERT_TRUE(QDir().mkpath(folder.file(kLibrary)));
    store.save();
    ASSERT_TRUE(saveWritten(store));
    EXPECT_EQ(failed.size(), 2);
}
