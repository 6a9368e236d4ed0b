/*
 * Hands the command line to runProgram and returns its result as the exit status.
 */
#include "app/launch.hpp"

int main(int argc, char** argv) { return brindlery::app::runProgram(argc, argv); }
