/*
 * Keeps the list of window sessions in memory, reading its file lazily and at most once, and
 * rewrites that file whole on a save. A read is split in two: decode() does the slow part and can
 * run on a worker, while adopt() takes the result into the store on the store's own thread. load()
 * starts the worker, and whichever comes first, workerDone() or an operation calling readOnce(),
 * joins it and adopts the result. The operations that change or save the list call readOnce()
 * first, so they work on the file's contents.
 */
#include "Persistence/SessionStore.h"

#include "Logging/Log.h"
#include "Models/JsonCodec.h"
#include "Persistence/StoreFile.h"

#include <QJsonDocument>
#include <QMetaObject>

#include <algorithm>

namespace {

std::optional<QList<WindowSession>> decodeScenes(const QJsonDocument &document, QString *error)
{
    // A root that is not an object is passed on as an array, leaving the reader to judge it.
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    JsonCodec::ObjectReader in(root, error);
    QList<WindowSession> sessions = in.list<WindowSession>("sessions");
    if (!in.ok())
        return std::nullopt;
    return sessions;
}

// Strict comparison: sessions captured at the same moment count as equal, so a stable sort keeps
// their order.
bool newerFirst(const WindowSession &a, const WindowSession &b)
{
    return a.capturedAt > b.capturedAt;
}

} // namespace

SessionStore::SessionStore(QString filePath, QObject *parent)
    : SessionStore(std::move(filePath), nullptr, parent)
{ }

SessionStore::SessionStore(QString filePath, Scheduler &scheduler, QObject *parent)
    : SessionStore(std::move(filePath), &scheduler, parent)
{ }

SessionStore::SessionStore(QString filePath, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_file(std::move(filePath), Log::session(),
          {QStringLiteral("Scenes file"), QStringLiteral("starting with no scenes"),
              QStringLiteral("starting with no scenes and not saving over it"),
              QStringLiteral("SessionStore save failed")},
          scheduler)
{
    m_file.onSaveFailed = [this](const QString &why) { Q_EMIT saveFailed(why); };
}

SessionStore::~SessionStore()
{
    // Its report to this store, if still queued, goes with the store.
    if (m_reader.joinable())
        m_reader.join();
}

// Touches no member of the store, which is what lets load() run it on the worker. Without sessions
// in the result, either the reading failed or `error` tells why decoding did.
SessionStore::Decoded SessionStore::decode(const QString &path)
{
    Decoded decoded;
    decoded.reading = StoreFile::reading(path);
    const StoreFile::Reading &reading = decoded.reading;
    if (reading.file.status != UserFile::ReadResult::Status::Read || !reading.parseError.isEmpty())
        return decoded;
    decoded.sessions = decodeScenes(reading.document, &decoded.error);
    if (decoded.sessions)
        std::stable_sort(decoded.sessions->begin(), decoded.sessions->end(), newerFirst);
    return decoded;
}

// Returns true only when there are sessions to announce; an empty list or a failure gives false.
bool SessionStore::adopt(const Decoded &decoded) const
{
    const std::optional<QJsonDocument> document = m_file.adopt(decoded.reading);
    if (!document)
        return false;
    if (!decoded.sessions) {
        m_file.reject(decoded.error);
        return false;
    }
    m_sessions = *decoded.sessions;
    return !m_sessions.isEmpty();
}

void SessionStore::readOnce() const
{
    // A joinable thread means its result is not yet adopted. Joining makes `m_decoded` complete,
    // and also makes the queued workerDone() return early, so no sessionsChanged() follows from
    // there.
    if (m_reader.joinable()) {
        // The worker is still reading: whoever asks waits for it.
        m_reader.join();
        adopt(*m_decoded);
        m_decoded.reset();
        return;
    }
    if (m_read)
        return;
    // Set before reading, so a failed read is not tried again.
    m_read = true;
    adopt(decode(m_file.path()));
}

void SessionStore::load()
{
    if (m_read)
        return;
    m_read = true;
    m_decoded = std::make_shared<Decoded>();
    // The worker gets its own copies; the store's state is taken in on this thread only.
    // The store waits for the worker before it goes, so the worker may report to it.
    m_reader = std::thread([this, path = m_file.path(), into = m_decoded] {
        *into = decode(path);
        // Queued, so that workerDone() runs on the store's thread rather than the worker's.
        QMetaObject::invokeMethod(this, &SessionStore::workerDone, Qt::QueuedConnection);
    });
}

void SessionStore::workerDone()
{
    if (!m_reader.joinable())
        return;
    m_reader.join();
    const bool brought = adopt(*m_decoded);
    m_decoded.reset();
    if (brought)
        Q_EMIT sessionsChanged();
}

void SessionStore::sortByCapturedAt()
{
    std::stable_sort(m_sessions.begin(), m_sessions.end(), newerFirst);
    Q_EMIT sessionsChanged();
}

void SessionStore::setSessions(QList<WindowSession> sessions)
{
    // Without this, the comparison would be with an empty list and a later read would replace the
    // new value.
    readOnce();
    if (sessions == m_sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

bool SessionStore::upsert(WindowSession session)
{
    readOnce();
    const auto existing = std::find_if(
        m_sessions.begin(), m_sessions.end(), [&](const WindowSession &stored) { return stored.id == session.id; });
    // A known id is replaced in place, then sorted: with times 30, 20, 10, giving the last one
    // time 25 yields 30, 25, 20.
    if (existing != m_sessions.end())
        *existing = std::move(session);
    else
        m_sessions.append(std::move(session));
    Q_EMIT sessionsChanged();
    sortByCapturedAt();
    return save();
}

// An unknown id still notifies, saves and emits sessionDeleted().
void SessionStore::deleteSession(QUuid id)
{
    readOnce();
    m_sessions.removeIf([&](const WindowSession &session) { return session.id == id; });
    Q_EMIT sessionsChanged();
    save();
    Q_EMIT sessionDeleted(id);
}

void SessionStore::rename(QUuid id, QString to)
{
    readOnce();
    const auto existing = std::find_if(
        m_sessions.begin(), m_sessions.end(), [&](const WindowSession &session) { return session.id == id; });
    if (existing == m_sessions.end())
        return;
    existing->name = std::move(to);
    Q_EMIT sessionsChanged();
    save();
}

void SessionStore::setLaunchMissingApps(QUuid id, bool launchMissingApps)
{
    readOnce();
    const auto existing = std::find_if(
        m_sessions.begin(), m_sessions.end(), [&](const WindowSession &session) { return session.id == id; });
    if (existing == m_sessions.end())
        return;
    existing->launchMissingApps = launchMissingApps;
    Q_EMIT sessionsChanged();
    save();
}

bool SessionStore::save()
{
    // Saving before the read would overwrite the stored sessions with an empty list.
    readOnce();
    QString error;
    JsonCodec::ObjectWriter out(&error);
    out.list("sessions", m_sessions);
    const std::optional<QJsonObject> object = out.result();
    // When encoding fails, no document is passed, only the error.
    return m_file.save(object ? std::optional<QJsonDocument>(QJsonDocument(*object)) : std::nullopt, error);
}
