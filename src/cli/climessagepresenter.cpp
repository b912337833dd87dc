#include "cli/climessagepresenter.h"

#include "cli/output.h"

namespace loftwing::cli {

int CliMessagePresenter::showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons, int)
{
    err() << messagebox::kindCaption(kind) << ' ' << text << Qt::endl;
    const QList<MessageButton> offered = messagebox::orderedButtons(buttons);
    if (offered.size() <= 1)
        return MessageResult::Ok;
    const MessageButton answer = messagebox::defaultButton(buttons);
    err() << "  -> " << messagebox::buttonCaption(answer) << Qt::endl;
    return messagebox::buttonResult(answer);
}

} // namespace loftwing::cli
