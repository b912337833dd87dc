#pragma once

#include "core/base/messages.h"

namespace loftwing::cli {

// Message boxes without a window: the text goes to standard error, and a question gets the
// answer a run without anyone watching needs (the box's default button), which is said too.
class CliMessagePresenter : public MessagePresenter
{
public:
    int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons, int seconds) override;
};

} // namespace loftwing::cli
