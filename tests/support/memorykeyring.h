#pragma once

#include "core/base/secretstore.h"

#include <QMap>
#include <QString>

namespace loftwing::test {

// A keyring in memory: what the program keeps there, and a switch that makes it refuse, as a
// locked keyring or one that does not answer would.
class MemoryKeyring : public SecretStore
{
public:
    Lookup read(const QString &name) override;
    bool write(const QString &name, const QString &secret, QString *error) override;
    bool remove(const QString &name, QString *error) override;

    // Every call fails from now on with this text; empty answers again.
    void refuse(const QString &why) { m_refusal = why; }

    const QMap<QString, QString> &entries() const { return m_entries; }

private:
    QMap<QString, QString> m_entries;
    QString m_refusal;
};

} // namespace loftwing::test
