// One copy of the program's stores on a shared file, changing it as fast as it can, for the tests
// of two copies on one home folder:
//
//     pl-store-writer KIND PATH TAG COUNT GO_FILE
//
// KIND is library, scenes or settings. The writer opens its store on PATH (as a copy of the
// program does at start-up), prints "ready", waits until GO_FILE exists, then makes COUNT
// changes, each saved at once: the library binds the display "TAG-i", the scenes gain the scene
// "TAG-i", the settings the key "TAG-i". It prints "done" and exits 0.
#include "Models/WindowSession.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s KIND PATH TAG COUNT GO_FILE\n", argv[0]);
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString tag = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    const QString go = QString::fromLocal8Bit(argv[5]);

    std::unique_ptr<QObject> store;
    std::function<void(const QString &name)> change;
    if (kind == QLatin1String("library")) {
        auto *library = new LayoutStore(path);
        store.reset(library);
        change = [library](const QString &name) { library->bind(name, library->layouts().first().id); };
    } else if (kind == QLatin1String("scenes")) {
        auto *scenes = new SessionStore(path);
        store.reset(scenes);
        change = [scenes](const QString &name) {
            WindowSession scene;
            scene.id = QUuid::createUuid();
            scene.name = name;
            scene.capturedAt = QDateTime::currentDateTimeUtc();
            scenes->upsert(scene);
        };
    } else if (kind == QLatin1String("settings")) {
        auto *settings = new UserDefaults(path);
        store.reset(settings);
        change = [settings](const QString &name) { settings->set(name, true); };
    } else {
        std::fprintf(stderr, "unknown store kind %s\n", argv[1]);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(go))
        QThread::msleep(1);
    for (int i = 0; i < count; ++i)
        change(tag + QLatin1Char('-') + QString::number(i));
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
