#pragma once

#include "Models/WindowSession.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

// `count` scenes, one a minute apart, every tenth holding one window: the user data the scenes
// benchmarks grow.
inline QList<WindowSession> manyScenes(int count)
{
    QList<WindowSession> scenes;
    scenes.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        WindowSession scene{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i), start.addSecs(i), {}, false};
        if (i % 10 == 0)
            scene.windows.append(CapturedWindow{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                std::nullopt, 0, std::nullopt, QRectF(10, 20, 800, 600), std::nullopt, false, false});
        scenes.append(scene);
    }
    return scenes;
}
