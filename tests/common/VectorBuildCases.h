#pragma once
// The vector builds this processor runs, plain first, for tests that compare
// a loop's builds under ScopedVectorBuildLimit (ask before setting one: a
// limit alive narrows the list).
#include <vector>

#include "image/VectorBuilds.h"

namespace testsupport {

inline std::vector<VectorBuild> RunnableVectorBuilds() {
  std::vector<VectorBuild> builds;
  for (VectorBuild build : {VectorBuild::kPlain, VectorBuild::kAvx2Fma, VectorBuild::kAvx512})
    if (build <= WidestVectorBuild()) builds.push_back(build);
  return builds;
}

}  // namespace testsupport
