/*
 * Registers the compiled-in orvatide_media resources with Qt's resource system.
 */
#include "media.h"

#include <QtCore/qglobal.h>
#include <QtCore/qresource.h>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this file-level helper calls it.
static void initMedia() { Q_INIT_RESOURCE(orvatide_media); }

namespace orvatide {

void InitMediaResources() { initMedia(); }

} // namespace orvatide
