/*
 * Walks a plug-in's function table in order, registering each form before its attributes, or
 * withdrawing the entries marked Goes. Nothing is remembered between the calls, so both need the
 * same table.
 */
#include "plugins/base/pluginfunctions.h"

#include "zaru/core/interfaces/servicesinterface.h"

void RegisterPlugInFunctions(IServicesInterface* Services, TObject* PlugIn, std::span<const TPlugInFunction> Functions)
{
    for (const TPlugInFunction& function : Functions) {
        if (function.Kind == TPlugInFunction::MDI)
            Services->RegisterDLLMDIForm(function.Name, function.Form, PlugIn);
        else
            Services->RegisterDLLModalForm(function.Name, function.Form, PlugIn);
        Services->RegisterFunctionAttr(function.Name, "AppLink", function.AppLink);
        // A null pointer, the table's default, leaves the attribute unregistered.
        if (function.DefaultAppLink)
            Services->RegisterFunctionAttr(function.Name, "DefaultAppLink", function.DefaultAppLink);
    }
}

void UnregisterPlugInFunctions(IServicesInterface* Services, std::span<const TPlugInFunction> Functions)
{
    // Entries marked Stays are passed over, so their names remain in the registry.
    for (const TPlugInFunction& function : Functions)
        if (function.Unregistering == TPlugInFunction::Goes)
            Services->UnRegisterFunction(function.Name);
}
