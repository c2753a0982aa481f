// Orvatide: a planetary-hours clock that stays on top of the desktop.
#include "app/program.h"

int main(int argc, char **argv) { return RunProgram(argc, argv); }
