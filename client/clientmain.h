#pragma once

// The client program: the start token, the message of whoever started it, the login and the main
// window. Moxbel's main only calls this.

#include <string>
#include <vector>

int ClientMain(int argc, char** argv);

// Shows the "/msg" text of the command line (Arguments without the program name), if any, in a
// box titled "提示".
void ShowCommandLineMessage(const std::vector<std::string>& Arguments);
