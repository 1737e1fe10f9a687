// The Dictionary plug-in library's two exports.

#include "plugins/base/pluginexports.h"
#include "plugins/dictionary/dictmanclient.h"

TARVIX_PLUGIN_EXPORTS(TDictManClient);
