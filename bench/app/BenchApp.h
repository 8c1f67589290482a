#pragma once
// The editor for the GUI benchmarks: started once on the offscreen platform,
// its modals answered through the seam, the user's settings left alone.
// False when it cannot start.
bool StartBenchApp();
