/*
 * Hands the base class a one-row function table that ties "Guide" to the MDI window's meta-object.
 */
#include "plugins/guide/guideclient.h"

#include "plugins/guide/guidetabform.h"

namespace {

const TPlugInFunction kFunctions[] = {
    {"Guide", TPlugInFunction::MDI, &TGuideTabFm::staticMetaObject, "Guide"},
};

} // namespace

TGuideClient::TGuideClient()
    : TDescribedPlugInClient({"app://Guide", "Guide[TarvixDLL] ", "Ver 5.0 2013-05-30", kFunctions})
{ }
