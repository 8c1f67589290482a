// Importing a points file into the point model, next to loading the same file:
// into an empty list (every name makes a row) and into a list that already
// holds every name (each is found, and its positions moved). The model alone,
// without the list window or the views. The counter vs_load is the import's
// fastest time over the load's fastest (of three), measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "points/PointModel.h"
#include "points/PointsFile.h"

namespace {

const int kDocumentA = 1, kDocumentB = 2;

std::vector<OpenPointDocument> Documents() {
  return {{&kDocumentA, "left.hdr"}, {&kDocumentB, "right.hdr"}};
}

void Quiet(const std::string&, const char*) {}

// The files written, removed when the program ends.
struct Files {
  std::map<int, std::string> paths;
  ~Files() {
    for (const auto& p : paths) std::remove(p.second.c_str());
  }
};

// A file of `names` points with positions in both documents (about 60 bytes a
// name), written once per size.
const std::string& PointsFile(int names) {
  static Files files;
  std::string& path = files.paths[names];
  if (!path.empty()) return path;
  path = BenchMemoryPath(("points-" + std::to_string(names) + ".m").c_str());
  PointModel model;
  for (int i = 0; i < names; ++i) {
    NamedPoint* p = nullptr;
    const std::string name = "Corner_" + std::to_string(i);
    model.AddPoint(nullptr, &kDocumentA, name.c_str(), float(i % 4000) + 0.25f, float(i / 4000) + 0.5f,
                   &p, nullptr, false, false, false);
    model.AddPoint(p, &kDocumentB, nullptr, float(i % 3000) + 0.75f, float(i / 3000) + 0.125f, nullptr,
                   nullptr, false, false, false);
  }
  WritePointsFile(path.c_str(), model, Documents(), Quiet);
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double LoadSeconds(const std::string& path) {
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    PointModel model;
    const auto start = std::chrono::steady_clock::now();
    LoadPointsFile(path.c_str(), model, Documents(), Quiet);
    best = std::min(best, Seconds(start));
  }
  return best;
}

void BM_PointsLoad(benchmark::State& state) {
  const std::string& path = PointsFile(int(state.range(0)));
  for (auto _ : state) {
    PointModel model;
    const auto start = std::chrono::steady_clock::now();
    LoadPointsFile(path.c_str(), model, Documents(), Quiet);
    state.SetIterationTime(Seconds(start));
    if (model.RowCount() != state.range(0)) state.SkipWithError("the load lost names");
  }
}

void Import(benchmark::State& state, bool namesThere) {
  const std::string& path = PointsFile(int(state.range(0)));
  const double load = LoadSeconds(path);
  double fastest = 1e30;
  for (auto _ : state) {
    PointModel model;
    if (namesThere) LoadPointsFile(path.c_str(), model, Documents(), Quiet);
    const auto start = std::chrono::steady_clock::now();
    ImportPointsFile(path.c_str(), model, Documents(), [] { return OverwriteAnswer::Yes; }, Quiet);
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    fastest = std::min(fastest, seconds);
    if (model.RowCount() != state.range(0)) state.SkipWithError("the import made or lost rows");
  }
  state.counters["vs_load"] = fastest / load;
}

void BM_PointsImportIntoEmptyList(benchmark::State& state) { Import(state, false); }
void BM_PointsImportOverTheSameNames(benchmark::State& state) { Import(state, true); }

}  // namespace

BENCHMARK(BM_PointsLoad)->Arg(20000)->Arg(850000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsImportIntoEmptyList)->Arg(20000)->Arg(850000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsImportOverTheSameNames)->Arg(20000)->Arg(850000)->UseManualTime()->Unit(benchmark::kMillisecond);
