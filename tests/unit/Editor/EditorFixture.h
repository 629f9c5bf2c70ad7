#pragma once

#include "Editor/LayoutEditorState.h"
#include "Models/Layout.h"
#include "support/SimDesktop.h"

#include <gtest/gtest.h>

#include <memory>

// A layout store on a private file, a simulated desktop with one 1440×900 display named
// "Studio", a fake clock and the editor state over them. Saves are counted.
class EditorFixture : public ::testing::Test, public SimDesktop
{
public:
    EditorFixture()
    {
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 870), QStringLiteral("Studio"));
        QObject::connect(store.get(), &LayoutStore::saved, store.get(), [this] { ++saves; });
        displays = std::make_unique<DisplayManager>(sim.displays());
    }

    // Puts `layouts` into the store (saved once, not counted) and builds a fresh editor state.
    LayoutEditorState &editor(const QList<Layout> &layouts)
    {
        store->setLayouts(layouts);
        store->save();
        state = std::make_unique<LayoutEditorState>(*store, *displays, scheduler);
        saves = 0;
        return *state;
    }

    static Layout layout(const QString &name, const QList<QRectF> &rects = {})
    {
        Layout l{QUuid::createUuid(), name, {}, false};
        for (const QRectF &r : rects)
            l.zones.append(Zone{QUuid::createUuid(), r, std::nullopt});
        return l;
    }

    QString uuidOfFirstScreen() const { return *displays->screens().first().displayUUID; }
    const QList<Layout> &layouts() const { return store->layouts(); }

    std::unique_ptr<LayoutEditorState> state;
    int saves = 0;
};
