#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace loftwing {

// Runs the check whenever the user leaves the field for another field of the same window (not
// when a message box or another window takes the focus).
void onFieldLeft(QWidget *field, std::function<void()> check);

// The check of a number field of the project dialogs when it is left: the correction of the
// project rules is applied, and the field keeps the focus when its value was corrected. A value
// the rules refuse even so is reported with their message and replaced by the key's value for
// new projects. The message goes through report.
void checkNumberField(QLineEdit *field, const char *key, const std::function<void(const QString &)> &report);

} // namespace loftwing
