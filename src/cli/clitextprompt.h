#pragma once

#include "cli/output.h"
#include "core/base/textprompt.h"

namespace loftwing::cli {

// loftwing-cli never asks for a password: it must be stored in the project.
class CliTextPrompt : public TextPrompt
{
public:
    bool askText(const QString &caption, const QString &, bool, QString &) override
    {
        err() << caption << QStringLiteral(": loftwing-cli fragt nicht nach; mit \"set NAME --password-stdin\" speichern")
              << Qt::endl;
        return false;
    }
};

} // namespace loftwing::cli
