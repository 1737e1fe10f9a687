#pragma once

// A plug-in's functions as one table: each registers as an MDI or modal form with its app link,
// and goes again when the plug-in unregisters.

#include "zaru/core/interfaces/platformtypes.h"

#include <span>

class IServicesInterface;

struct TPlugInFunction {
    enum TKind { MDI, Modal };
    const char* Name;
    TKind Kind;
    const QMetaObject* Form;
    const char* AppLink;
};

// In table order; a name the registry already holds stops the registration with its error.
void RegisterPlugInFunctions(IServicesInterface* Services, TObject* PlugIn, std::span<const TPlugInFunction> Functions);
void UnregisterPlugInFunctions(IServicesInterface* Services, std::span<const TPlugInFunction> Functions);
