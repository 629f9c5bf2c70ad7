#include "Persistence/SessionStore.h"

#include "Logging/Log.h"
#include "Models/JsonCodec.h"
#include "Persistence/StoreFile.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

std::optional<QList<WindowSession>> decodeScenes(const QJsonDocument &document, QString *error)
{
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    JsonCodec::ObjectReader in(root, error);
    QList<WindowSession> sessions = in.list<WindowSession>("sessions");
    if (!in.ok())
        return std::nullopt;
    return sessions;
}

bool newerFirst(const WindowSession &a, const WindowSession &b)
{
    return a.capturedAt > b.capturedAt;
}

} // namespace

SessionStore::SessionStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_file(std::move(filePath), Log::session(),
          {QStringLiteral("Scenes file"), QStringLiteral("starting with no scenes"),
              QStringLiteral("starting with no scenes and not saving over it"),
              QStringLiteral("SessionStore save failed")})
{ }

SessionStore::~SessionStore() = default;

void SessionStore::readOnce() const
{
    if (m_read)
        return;
    m_read = true;
    const std::optional<QJsonDocument> document = m_file.read();
    if (!document)
        return;
    QString error;
    std::optional<QList<WindowSession>> sessions = decodeScenes(*document, &error);
    if (!sessions) {
        m_file.reject(error);
        return;
    }
    m_sessions = std::move(*sessions);
    std::stable_sort(m_sessions.begin(), m_sessions.end(), newerFirst);
}

void SessionStore::load()
{
    if (m_read)
        return;
    readOnce();
    if (!m_sessions.isEmpty())
        Q_EMIT sessionsChanged();
}

void SessionStore::sortByCapturedAt()
{
    std::stable_sort(m_sessions.begin(), m_sessions.end(), newerFirst);
    Q_EMIT sessionsChanged();
}

void SessionStore::setSessions(QList<WindowSession> sessions)
{
    readOnce();
    if (sessions == m_sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

void SessionStore::upsert(WindowSession session)
{
    readOnce();
    const auto existing = std::find_if(
        m_sessions.begin(), m_sessions.end(), [&](const WindowSession &stored) { return stored.id == session.id; });
    if (existing != m_sessions.end())
        *existing = std::move(session);
    else
        m_sessions.append(std::move(session));
    Q_EMIT sessionsChanged();
    sortByCapturedAt();
    save();
}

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

void SessionStore::save()
{
    readOnce();
    QString error;
    JsonCodec::ObjectWriter out(&error);
    out.list("sessions", m_sessions);
    const std::optional<QJsonObject> object = out.result();
    m_file.save(
        object ? std::optional<QByteArray>(QJsonDocument(*object).toJson(QJsonDocument::Indented)) : std::nullopt,
        error);
}
