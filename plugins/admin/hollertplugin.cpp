// The administration plug-in library's two exports.

#include "plugins/admin/systemmain.h"
#include "plugins/base/pluginexports.h"

TARVIX_PLUGIN_EXPORTS(THollertClient);
