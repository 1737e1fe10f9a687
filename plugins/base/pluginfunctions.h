#pragma once

// A plug-in's functions as one table: each registers as an MDI or modal form with its app link
// (and the parameters a menu opening passes, where it has them), and goes again when the plug-in
// unregisters unless it stays for the links of other windows.

#include "zaru/core/interfaces/platformtypes.h"

#include <span>

class IServicesInterface;

struct TPlugInFunction {
    enum TKind { MDI, Modal };
    enum TUnregistering { Goes, Stays };
    const char* Name;
    TKind Kind;
    const QMetaObject* Form;
    const char* AppLink;
    TUnregistering Unregistering = Goes;
    const char* DefaultAppLink = nullptr;
};

// In table order; a name the registry already holds stops the registration with its error.
void RegisterPlugInFunctions(IServicesInterface* Services, TObject* PlugIn, std::span<const TPlugInFunction> Functions);
// In table order, but for those that stay.
void UnregisterPlugInFunctions(IServicesInterface* Services, std::span<const TPlugInFunction> Functions);
