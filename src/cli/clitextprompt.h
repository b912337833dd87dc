#pragma once

#include "cli/context.h"
#include "cli/output.h"
#include "core/base/textprompt.h"

#include <optional>

namespace loftwing::cli {

// loftwing-cli never asks for a password: it must be stored in the project. The passphrase of
// an SFTP key file is read from the first line of standard input when the command line says
// --passphrase-stdin, once per run.
class CliTextPrompt : public TextPrompt
{
public:
    // Set by the command line before the command runs.
    static inline bool passphraseFromStdin = false;

    // quiet: other questions are declined without a line (the runs for cron and timers, whose
    // report says what failed).
    explicit CliTextPrompt(bool quiet = false) : m_quiet(quiet) {}

    bool askText(const QString &caption, const QString &, bool, QString &text) override
    {
        if (caption == QLatin1String("Passphrase")) {
            if (!passphraseFromStdin) {
                err() << QStringLiteral("Passphrase: loftwing-cli fragt nicht nach; mit --passphrase-stdin von der "
                                        "Standardeingabe lesen")
                      << Qt::endl;
                return false;
            }
            static std::optional<QString> passphrase;
            if (!passphrase)
                passphrase = readSecretLine();
            text = *passphrase;
            return !text.isEmpty();
        }
        if (!m_quiet) {
            err() << caption
                  << QStringLiteral(": loftwing-cli fragt nicht nach; mit \"set NAME --password-stdin\" speichern")
                  << Qt::endl;
        }
        return false;
    }

private:
    bool m_quiet;
};

} // namespace loftwing::cli
