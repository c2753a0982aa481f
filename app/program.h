#pragma once
// The program from its start to its end: what main runs. Returns the exit
// status only for a start that found the session's clock running; the
// session's clock ends the process itself (without the joins of static
// destructors, see program.cpp).
int RunProgram(int argc, char **argv);
