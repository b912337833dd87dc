#pragma once

#include <QString>

namespace loftwing {

// A keeper of secrets outside the program's files, found by name: the desktop's keyring. The
// program's own settings never hold what is kept here. Every call waits for its answer; a
// failure says what went wrong in German.
class SecretStore
{
public:
    struct Lookup
    {
        enum class Status { Found, Missing, Failed };
        Status status = Status::Missing;
        QString secret; // Found
        QString error;  // Failed
    };

    virtual ~SecretStore() = default;

    virtual Lookup read(const QString &name) = 0;
    // Replaces a secret kept under that name.
    virtual bool write(const QString &name, const QString &secret, QString *error) = 0;
    // True also when there was nothing under that name.
    virtual bool remove(const QString &name, QString *error) = 0;
};

} // namespace loftwing
