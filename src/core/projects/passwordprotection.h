#pragma once

#include <QByteArray>
#include <QString>

namespace loftwing {

class SettingsStore;

// Keeps passwords in project settings out of plain sight: a running-key scrambler whose 16-bit
// key starts at a seed and after each byte becomes (key + scrambled byte) * multiplier + addend.
// The result is written as upper-case hex. Older values in Base64 are read unscrambled.
//
// This hides a password from a casual look at the file; it is no encryption. Seed, multiplier
// and addend are settings (with fixed defaults), so that an installation can choose its own.
class PasswordProtection
{
public:
    struct Keys
    {
        quint16 seed = 0x5D17;
        quint16 multiplier = 0x3A2B;
        quint16 addend = 0x1C55;
    };

    PasswordProtection();
    explicit PasswordProtection(Keys keys);
    // The keys from the settings store ("Software\Orvanta\Loftwing\Kennwortschutz": "Start",
    // "Faktor", "Summand"), each falling back to its default.
    static PasswordProtection fromSettings(const SettingsStore &store);

    QString protect(const QString &password) const;
    QString reveal(const QString &stored) const;

    QByteArray scramble(const QByteArray &plain) const;
    QByteArray unscramble(const QByteArray &scrambled) const;

private:
    Keys m_keys;
};

} // namespace loftwing
