/*
 * Looks texts up in a Qt translation table on disk and falls back to the caller's English. Every
 * lookup goes through theBundle(), which searches for the folder once, under the mutex, and
 * returns the same result until setSearchRootForTesting drops it. An empty translation counts as a
 * missing one, so the user sees English and not a blank.
 */
#include "Localization/L10n.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTranslator>

#include <memory>

namespace L10n {
namespace {

// A set path with a null translator means that the folder exists but holds no table for the
// locale; an empty path means that no folder was found.
struct Bundle
{
    QString path;
    std::unique_ptr<QTranslator> translator;
};

// Guards both searchRoot and bundle.
QMutex mutex;
QString searchRoot;
std::unique_ptr<Bundle> bundle;

// The result says whether the folder exists, not whether a table was loaded, and true ends the
// search in theBundle().
bool loadTables(Bundle &into, const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // A folder without a table for the user's language still counts as the bundle: the texts
    // are then shown in English, as with a bundle that carries no translation for the locale.
    if (translator->load(QLocale(), QStringLiteral("paneloom"), QStringLiteral("_"), folder))
        into.translator = std::move(translator);
    into.path = folder;
    return true;
}

const Bundle &theBundle()
{
    QMutexLocker lock(&mutex);
    if (bundle)
        return *bundle;
    // Stored before the search begins, so a search that finds nothing is remembered too and later
    // lookups do not touch the disk again.
    bundle = std::make_unique<Bundle>();
    QString appDir = searchRoot;
    if (appDir.isEmpty() && QCoreApplication::instance())
        appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty()) {
        // 1. Inside the application bundle folder; 2. a resource bundle beside a bare executable.
        const QString candidates[] = {
            appDir + QStringLiteral("/translations"),
            appDir + QStringLiteral("/Paneloom_Paneloom.bundle"),
        };
        for (const QString &candidate : candidates) {
            if (loadTables(*bundle, candidate))
                break;
        }
    }
    return *bundle;
}

QString lookup(const char *key)
{
    const Bundle &b = theBundle();
    if (!b.translator)
        return {};
    return b.translator->translate(context, key);
}

} // namespace

QString resourceBundle()
{
    return theBundle().path;
}

QString text(const char *english)
{
    const QString translated = lookup(english);
    return translated.isEmpty() ? QString::fromUtf8(english) : translated;
}

QString text(const QString &english)
{
    // Owns the bytes that constData() points to until the lookup has returned.
    const QByteArray utf8 = english.toUtf8();
    const QString translated = lookup(utf8.constData());
    return translated.isEmpty() ? english : translated;
}

QString text(const char *key, const char *englishDefault)
{
    const QString translated = lookup(key);
    return translated.isEmpty() ? QString::fromUtf8(englishDefault) : translated;
}

QString plural(const char *englishSingular, const char *englishPlural, qint64 n)
{
    const Bundle &b = theBundle();
    if (b.translator) {
        const QString translated = b.translator->translate(context, englishPlural, nullptr, int(n));
        if (!translated.isEmpty())
            return translated;
    }
    // Only exactly 1 takes the singular; 0 takes the plural, as in "0 files".
    QString english = QString::fromUtf8(n == 1 ? englishSingular : englishPlural);
    return english.replace(QStringLiteral("%n"), QString::number(n));
}

void setSearchRootForTesting(const QString &applicationDir)
{
    QMutexLocker lock(&mutex);
    searchRoot = applicationDir;
    bundle.reset();
}

} // namespace L10n
