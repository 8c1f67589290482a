// Feeds arbitrary bytes to the points file's load and import into a model with
// points of its own; every position that comes out must be finite, and no point
// may hold two positions in one document.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "points/PointsFile.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

const int kDocA = 1, kDocB = 2;

void Check(const PointModel& model) {
  for (const NamedPoint* p : model.Rows()) {
    for (int i = 0; i < p->count; ++i) {
      if (!std::isfinite(p->data[i].x) || !std::isfinite(p->data[i].y)) std::abort();
      for (int j = i + 1; j < p->count; ++j)
        if (p->data[i].document == p->data[j].document) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("points", data, size);
  if (!path) return 0;
  const std::vector<OpenPointDocument> open = {{&kDocA, "A.hdr"}, {&kDocB, "b.hdr"}};
  const PointsFileMessage quiet = [](const std::string&, const char*) {};
  for (int import = 0; import < 2; ++import) {
    PointModel model;
    model.AddPoint(nullptr, &kDocA, "First", 1, 2, nullptr, nullptr, false, false, false);
    if (import)
      ImportPointsFile(path, model, open, [] { return OverwriteAnswer::Yes; }, quiet);
    else
      LoadPointsFile(path, model, open, quiet);
    Check(model);
    PointsFileText(model, open);
  }
  return 0;
}
