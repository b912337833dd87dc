// The automatic upload: upload NAME and run.
#include "cli/context.h"

namespace loftwing::cli {

QList<Command> uploadCommands()
{
    return {};
}

} // namespace loftwing::cli
