#pragma once

// Guide, the start-page plug-in: its client object and the one function it offers, "Guide"
// (app://Guide), which the shell opens after login and from its toolbar.

#include "plugins/base/describedclient.h"
#include "plugins/base/pluginexports.h"

class TGuideClient final : public TDescribedPlugInClient {
public:
    TGuideClient();
};
