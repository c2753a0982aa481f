// The maker's web host and the addresses of the files published there.
#pragma once

#include <QString>

// Base address of the maker's web host, without a trailing slash. Set at
// build time (CMake cache variable ORVATIDE_WEB_HOST).
QString WebHost();

// Address of the version file read by the update check.
QString VersionFileURL();

// Address of the motto file offered for download.
QString MottoFileURL();
