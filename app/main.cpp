/*
 * Runs the application on the global theApp and returns AfxWinMain's result.
 */
#include "app/HDRApp.h"

int main(int argc, char** argv) { return AfxWinMain(&theApp, argc, argv); }
