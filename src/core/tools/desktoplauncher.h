#pragma once

#include <QString>

// The program's launcher file ("Loftwing.desktop") on the desktop or in the applications menu,
// the freedesktop form of a program link.
namespace loftwing::desktoplauncher {

inline constexpr char kFileName[] = "Loftwing.desktop";

// The launcher's text: starts programPath, shows iconPath.
QString text(const QString &programPath, const QString &iconPath);
// Writes the launcher into folder (created when missing), executable so that desktops trust it.
// False when folder is empty or the file cannot be written.
bool write(const QString &folder, const QString &programPath, const QString &iconPath);
// Deletes the launcher in folder.
bool remove(const QString &folder);
bool exists(const QString &folder);

} // namespace loftwing::desktoplauncher
