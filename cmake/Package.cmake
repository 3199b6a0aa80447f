# cpack -G DEB: a Debian package of the install tree under /usr.
set(CPACK_PACKAGE_NAME quillwright)
set(CPACK_PACKAGE_VENDOR "The Quillwright developers")
set(CPACK_PACKAGE_CONTACT "The Quillwright developers <quillwright@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time, bill and report transcription work")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillwright is a desktop application for medical and legal
transcriptionists who are paid by the line, by the report or by the hour.
It keeps clients and the account/job types each of them pays for, times
every job, turns character counts into billable lines and money, lists
jobs by period, writes summary and detail reports through LibreOffice
Calc, calls document templates by a short key code and backs its data up
on a schedule. The data are kept in encrypted databases in each user's
own folder.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries linked (Qt, SQLCipher, QtKeychain, OpenSSL, the UNO runtime, Poppler) are found by
# dpkg-shlibdeps (Qt Charts and Qt SVG among them, from the charts module); what is only started or loaded at run time (libcups, libpq; pg_dump for an agency's backups) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-calc | libreoffice-calc-nogui, libreoffice-writer | libreoffice-writer-nogui, cups-client, libcups2, libpq5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, gstreamer1.0-plugins-good, xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
