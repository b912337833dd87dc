#pragma once

#include <QString>

namespace loftwing {

class Messages;

// Opens the program's help file ("Loftwing.html", else "help/index.html" in the program folder)
// in the desktop's browser, at the topic's anchor when one is given; tells the user when there is
// no help file.
void openHelpTopic(Messages &messages, const QString &topic = QString());

} // namespace loftwing
