#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// The German notice shown once when the settings file could not be read and was kept aside;
// empty otherwise.
QString brokenSettingsNotice(const SettingsStore &store);

} // namespace loftwing
