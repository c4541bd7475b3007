// main.cpp -- the program's entry: start-up, the title/level cycle and shutdown.
#include "app/kovamain.h"

int main(int argc, char** argv) { return kovaMain(argc, argv); }
