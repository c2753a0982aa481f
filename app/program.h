#pragma once
// The program from its start to its end: what main runs. Returns the
// program's exit status.
int RunProgram(int argc, char **argv);
