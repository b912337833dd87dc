#pragma once

#include "core/transfer/dialup.h"

#include <QHash>
#include <QList>

namespace loftwing {

// Dial-up networking without a system: profiles, lines and the course of a dial are set by the
// caller, and every request is recorded. A dial moves one state on per advance(), so a test
// decides exactly when the line comes up (typically from the wait hook).
class FakeDialUp : public DialUpBackend
{
    Q_OBJECT
public:
    struct DialCall
    {
        QString entry;
        QString user;
        QString password;
    };

    explicit FakeDialUp(QObject *parent = nullptr);

    void setAvailable(bool available) { m_available = available; }
    void setEntries(const QStringList &entries) { m_entries = entries; }
    void setStoredCredentials(const QString &entry, const DialUpCredentials &credentials);
    // Lines that are up without this program (made by another one).
    void setActiveConnections(const QStringList &names) { m_active = names; }
    // Whether dial() starts an attempt; when it does not, the state becomes Failed.
    void setDialStarts(bool starts) { m_dialStarts = starts; }
    // The states a dial passes after it started, one per advance(). The default is Dialling,
    // Authenticating, Connected.
    void setDialCourse(const QList<DialUpState> &course) { m_course = course; }
    // Moves a running dial to its next state and announces it. False when nothing is left.
    bool advance();
    // Puts the followed line into a state (with its own text, or the usual one) and announces it.
    void setState(DialUpState state, const QString &text = {});

    // What was asked of the backend.
    const QList<DialCall> &dialCalls() const { return m_dialCalls; }
    int hangUpCount() const { return m_hangUpCount; }
    const QStringList &attached() const { return m_attached; }
    // The line that is followed now; empty when none.
    QString followed() const { return m_followed; }

    bool available() const override { return m_available; }
    QStringList entries() override { return m_entries; }
    DialUpCredentials storedCredentials(const QString &entry) override;
    QStringList activeConnections() override { return m_active; }
    void attach(const QString &entry) override;
    bool dial(const QString &entry, const QString &user, const QString &password) override;
    void hangUp() override;
    DialUpState connectState() const override { return m_state; }
    QString statusText() const override { return m_text; }

private:
    bool m_available = true;
    QStringList m_entries;
    QHash<QString, DialUpCredentials> m_credentials;
    QStringList m_active;
    bool m_dialStarts = true;
    QList<DialUpState> m_course{DialUpState::Dialling, DialUpState::Authenticating, DialUpState::Connected};
    qsizetype m_courseStep = -1; // -1: no dial runs
    QList<DialCall> m_dialCalls;
    int m_hangUpCount = 0;
    QStringList m_attached;
    QString m_followed;
    DialUpState m_state = DialUpState::Disconnected;
    QString m_text = dialupstate::text(DialUpState::Disconnected);
};

} // namespace loftwing
