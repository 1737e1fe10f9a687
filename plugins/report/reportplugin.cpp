// The report plug-in library's two exports.

#include "plugins/report/reportmanclient.h"

TARVIX_PLUGIN_EXPORTS(TReportManClient);
