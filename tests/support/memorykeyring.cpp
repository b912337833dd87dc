/*
 * Keeps secrets in a map, and while a refusal text is set every call fails with that text and
 * leaves the map unchanged.
 */
#include "memorykeyring.h"

namespace loftwing::test {

SecretStore::Lookup MemoryKeyring::read(const QString &name)
{
    if (!m_refusal.isEmpty())
        return {Lookup::Status::Failed, {}, m_refusal};
    const auto found = m_entries.constFind(name);
    // An unknown name gives Missing with empty texts, not a failure.
    if (found == m_entries.constEnd())
        return {Lookup::Status::Missing, {}, {}};
    return {Lookup::Status::Found, *found, {}};
}

bool MemoryKeyring::write(const QString &name, const QString &secret, QString *error)
{
    if (!m_refusal.isEmpty()) {
        *error = m_refusal;
        return false;
    }
    // insert replaces any earlier secret stored under the same name.
    m_entries.insert(name, secret);
    return true;
}

bool MemoryKeyring::remove(const QString &name, QString *error)
{
    if (!m_refusal.isEmpty()) {
        *error = m_refusal;
        return false;
    }
    // Removing a name that is not there still succeeds.
    m_entries.remove(name);
    return true;
}

} // namespace loftwing::test
