/*
 * Hands the program's arguments to ClientMain and returns its result.
 */
#include "client/clientmain.h"

int main(int argc, char** argv) { return ClientMain(argc, argv); }
