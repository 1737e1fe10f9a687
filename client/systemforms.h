#pragma once

// The shell's own functions, registered before the login: the options window and the password
// change.

class TCRMFunctions;

void RegisterSystemForms(TCRMFunctions& Registry);
