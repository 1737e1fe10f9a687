#pragma once

// The connection and host services every administration window works with: those the plug-in
// received when it registered.

#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <string>

// Raises when the plug-in has not registered or the host has no connection yet.
IConnection* AdminConnection();
IServicesInterface* AdminServices();

// Whether the user may get another login name or be deleted, as the database procedure decides;
// its refusal is shown. The procedure's errors reach the caller.
bool CheckUserData(const std::string& UserName);
