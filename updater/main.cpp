#include "updater/update_program.h"

// Built before main runs and gone after it returns, as the tool's one object.
static updater::Setup g_setup;

int main() { return updater::UpdateMain(&g_setup); }
