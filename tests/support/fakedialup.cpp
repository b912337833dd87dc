#include "support/fakedialup.h"

namespace loftwing {

FakeDialUp::FakeDialUp(QObject *parent) : DialUpBackend(parent)
{
}

void FakeDialUp::setStoredCredentials(const QString &entry, const DialUpCredentials &credentials)
{
    m_credentials.insert(entry, credentials);
}

DialUpCredentials FakeDialUp::storedCredentials(const QString &entry)
{
    return m_credentials.value(entry);
}

void FakeDialUp::setState(DialUpState state, const QString &text)
{
    m_state = state;
    m_text = text.isEmpty() ? dialupstate::text(state) : text;
    if (state == DialUpState::Connected && !m_followed.isEmpty() && !m_active.contains(m_followed))
        m_active.append(m_followed);
    if ((state == DialUpState::Disconnected || state == DialUpState::Failed) && !m_followed.isEmpty())
        m_active.removeAll(m_followed);
    emit stateChanged();
}

bool FakeDialUp::advance()
{
    if (m_courseStep < 0 || m_courseStep >= m_course.size())
        return false;
    const DialUpState next = m_course.at(m_courseStep++);
    if (m_courseStep >= m_course.size())
        m_courseStep = -1;
    setState(next);
    return true;
}

void FakeDialUp::attach(const QString &entry)
{
    m_attached.append(entry);
    m_followed = entry;
    m_state = m_active.contains(entry) ? DialUpState::Connected : DialUpState::Disconnected;
    m_text = dialupstate::text(m_state);
}

bool FakeDialUp::dial(const QString &entry, const QString &user, const QString &password)
{
    m_dialCalls.append({entry, user, password});
    m_followed = entry;
    if (!m_available || !m_dialStarts || !m_entries.contains(entry)) {
        m_courseStep = -1;
        setState(DialUpState::Failed, QStringLiteral("Anwahl konnte nicht gestartet werden"));
        return false;
    }
    m_courseStep = m_course.isEmpty() ? -1 : 0;
    setState(DialUpState::Preparing);
    return true;
}

void FakeDialUp::hangUp()
{
    ++m_hangUpCount;
    m_courseStep = -1;
    if (m_followed.isEmpty())
        return;
    setState(DialUpState::Disconnected);
}

} // namespace loftwing
