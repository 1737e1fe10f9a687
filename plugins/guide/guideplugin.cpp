// The Guide plug-in library's two exports.

#include "plugins/guide/guideclient.h"

TARVIX_PLUGIN_EXPORTS(TGuideClient);
