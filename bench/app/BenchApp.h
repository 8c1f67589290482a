#pragma once
// The editor on the offscreen platform for the GUI benchmarks, started once per
// run, with every modal answered through the test seam.

// False when the application cannot start.
bool StartBenchApp();
