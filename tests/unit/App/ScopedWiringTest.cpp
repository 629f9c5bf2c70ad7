#include "App/ScopedWiring.h"

#include <QString>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Target
{
    std::function<QString()> callback;
    int *pointer = nullptr;
};

} // namespace

TEST(ScopedWiring, UndoPutsEverySlotBackAsItWasLastSetFirst)
{
    Target target;
    int given = 1;
    int replaced = 2;
    target.pointer = &given;
    target.callback = [] { return QStringLiteral("before"); };
    {
        ScopedWiring wiring;
        wiring.set(target.callback, [] { return QStringLiteral("first"); });
        // Set twice: undoing in the order of setting would leave "first" behind.
        wiring.set(target.callback, [] { return QStringLiteral("second"); });
        wiring.set(target.pointer, &replaced);
        EXPECT_EQ(target.callback(), QStringLiteral("second"));
        EXPECT_EQ(target.pointer, &replaced);

        wiring.undo();
        EXPECT_EQ(target.callback(), QStringLiteral("before"));
        EXPECT_EQ(target.pointer, &given);

        // What is set after an undo is undone when the wiring goes.
        wiring.set(target.pointer, &replaced);
    }
    EXPECT_EQ(target.pointer, &given);
}
