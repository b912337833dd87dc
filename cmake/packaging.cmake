# "cpack -G DEB" in the build folder makes a Debian package of what "cmake --install" puts into
# /usr. Its library dependencies come from dpkg-shlibdeps where that is installed (dpkg-dev).
set(CPACK_PACKAGE_NAME loftwing)
set(CPACK_PACKAGE_VENDOR "Loftwing")
set(CPACK_PACKAGE_CONTACT "Loftwing <loftwing@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep a web site on an FTP server up to date")
set(CPACK_PACKAGE_DESCRIPTION
  "Loftwing keeps a list of a web site's local files, finds new, changed and deleted ones and\n\
uploads only what changed. A scheduler and the command line program loftwing-cli run the uploads\n\
unattended. It also works as a two-pane FTP client. The user interface is German.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/loftwing")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded at run time, so dpkg-shlibdeps cannot see them: the window system plugins, the
  # German texts of Qt's own dialogs and libsecret, which QtKeychain talks to the keyring with.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, libsecret-1-0")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6network6 (>= 6.4), libqt6dbus6 (>= 6.4), libqt6gui6 (>= 6.4), \
libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6multimedia6 (>= 6.4), \
libqscintilla2-qt6-15, libqt6keychain1, libsecret-1-0, libzip4, libssh-4, qt6-qpa-plugins, qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
