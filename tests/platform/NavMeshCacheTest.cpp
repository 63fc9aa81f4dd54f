// The navigation mesh cache against real Recast and Detour and real files: a warm load
// takes the mesh from the cache and plans the same paths as a fresh build; a stale key
// or a broken file means a fresh build (a broken file with one warning) that is saved
// again for the next load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshSurface.h"
#include "platform/Navigation.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kRoadBit = 1u << 31;
constexpr unsigned kShortcutBit = 1u << 4;

void Surface(const std::string& name, Vector3 center, Vector3 size, int area) {
  GameObject* g = scene::Create(name);
  g->transform().setPosition(center);
  auto* s = g->AddComponent<NavMeshSurface>();
  s->size = size;
  s->center = {0, -size.y * 0.5f, 0};
  s->area = area;
}

// Road around a shortcut, with a raised pad reached by a ramp; extraPad adds one more.
void Course(bool extraPad) {
  Surface("South", {0, 0, 0}, {8, 0.2f, 6}, 31);
  Surface("North", {0, 0, 20}, {8, 0.2f, 6}, 31);
  Surface("East", {7, 0, 10}, {6, 0.2f, 26}, 31);
  Surface("Shortcut", {0, 0, 10}, {8, 0.2f, 14}, 4);
  GameObject* ramp = scene::Create("Ramp");
  ramp->transform().setPosition({-8, 0.8f, 10});
  ramp->transform().setRotation(Quaternion::Euler(-15, 0, 0));
  auto* s = ramp->AddComponent<NavMeshSurface>();
  s->size = {4, 0.2f, 8};
  s->area = 31;
  if (extraPad) Surface("West", {-14, 0, 20}, {6, 0.2f, 6}, 31);
}

struct Result {
  bool built = false;
  bool fromCache = false;
  int polys = 0;
  std::vector<std::vector<Vector3>> paths;  // corners of each query below
  std::vector<NavMeshPathStatus> statuses;
};

// A fresh engine with the cache in dir, the course, one build and a set of path queries.
Result BuildAndPlan(const std::string& dir, bool extraPad = false) {
  Log::SetConsole(std::getenv("ISLE_TEST_LOG") != nullptr);
  EngineOptions eo;
  eo.headless = true;
  eo.cacheDir = dir;
  auto te = std::make_unique<Engine>(eo);
  Course(extraPad);
  Result r;
  r.built = te->navigation().Build();
  r.fromCache = te->navigation().lastBuildFromCache();
  r.polys = te->navigation().polyCount();
  const struct {
    Vector3 from, to;
    unsigned mask;
  } queries[] = {{{0, 0, 0}, {0, 0, 20}, kRoadBit},
                 {{0, 0, 0}, {0, 0, 20}, kRoadBit | kShortcutBit},
                 {{8, 0, 20}, {-8, 1.5f, 12}, kRoadBit},
                 {{0, 0, 0}, {30, 0, 30}, kRoadBit}};
  for (const auto& q : queries) {
    NavMeshPath p;
    te->navigation().CalculatePath(q.from, q.to, q.mask, p);
    r.paths.push_back(p.corners);
    r.statuses.push_back(p.status);
  }
  return r;
}

void ExpectSamePlans(const Result& a, const Result& b) {
  EXPECT_EQ(a.polys, b.polys);
  ASSERT_EQ(a.paths.size(), b.paths.size());
  for (size_t i = 0; i < a.paths.size(); ++i) {
    EXPECT_EQ(a.statuses[i], b.statuses[i]) << "query " << i;
    ASSERT_EQ(a.paths[i].size(), b.paths[i].size()) << "query " << i;
    for (size_t k = 0; k < a.paths[i].size(); ++k) {
      EXPECT_EQ(a.paths[i][k].x, b.paths[i][k].x) << "query " << i << " corner " << k;
      EXPECT_EQ(a.paths[i][k].y, b.paths[i][k].y) << "query " << i << " corner " << k;
      EXPECT_EQ(a.paths[i][k].z, b.paths[i][k].z) << "query " << i << " corner " << k;
    }
  }
}

std::string OnlyCacheFile(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
  return files.size() == 1 ? files[0] : std::string();
}

TEST(NavMeshCache, WarmLoadPlansTheSamePathsAsAFreshBuild) {
  test::TempDir dir;
  const Result uncached = BuildAndPlan("");
  const Result cold = BuildAndPlan(dir.path());
  const std::string file = OnlyCacheFile(dir.path());
  ASSERT_FALSE(file.empty()) << "one cache file after the cold build";
  const Result warm = BuildAndPlan(dir.path());
  ASSERT_TRUE(uncached.built && cold.built && warm.built);
  EXPECT_FALSE(uncached.fromCache);
  EXPECT_FALSE(cold.fromCache);
  EXPECT_TRUE(warm.fromCache);
  ASSERT_GT(cold.polys, 0);
  EXPECT_FALSE(cold.paths[0].empty());
  EXPECT_FALSE(cold.paths[2].empty()) << "the ramp leads up to the raised pad";
  ExpectSamePlans(uncached, cold);
  ExpectSamePlans(cold, warm);

  // Other walkable geometry: the file is stale, the mesh built anew (no warning) and saved.
  LogCapture log;
  const Result changed = BuildAndPlan(dir.path(), true);
  EXPECT_FALSE(changed.fromCache);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
  EXPECT_TRUE(BuildAndPlan(dir.path(), true).fromCache);
  EXPECT_FALSE(BuildAndPlan(dir.path(), false).fromCache);
  EXPECT_EQ(OnlyCacheFile(dir.path()), file);
}

TEST(NavMeshCache, BrokenFileWarnsOnceAndIsBuiltAnew) {
  const struct {
    const char* name;
    std::function<void(std::string&)> harm;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"header cut", [](std::string& b) { b.resize(12); }},
      {"data truncated", [](std::string& b) { b.resize(b.size() / 2); }},
      {"last byte gone", [](std::string& b) { b.pop_back(); }},
      {"bytes after the data", [](std::string& b) { b += "xyz"; }},
      {"a data byte flipped", [](std::string& b) { b[b.size() - 40] ^= 0x5a; }},
      {"not a cache file", [](std::string& b) { b.assign(b.size(), 'q'); }},
  };
  test::TempDir dir;
  const Result cold = BuildAndPlan(dir.path());
  const std::string file = OnlyCacheFile(dir.path());
  ASSERT_FALSE(file.empty());
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.harm(bytes);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    LogCapture log;
    const Result r = BuildAndPlan(dir.path());
    ASSERT_TRUE(r.built);
    EXPECT_FALSE(r.fromCache);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.HasPrefix("Navigation: the navigation mesh cache " + file + " is damaged"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    ExpectSamePlans(cold, r);
    // Saved again: the next load is warm.
    EXPECT_TRUE(BuildAndPlan(dir.path()).fromCache);
  }
}

}  // namespace
}  // namespace isle
