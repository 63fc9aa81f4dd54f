#include "platform/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "navigation/NavMeshCache.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshSurface.h"
#include "platform/World.h"

namespace isle {

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
const float kPlaceExtents[3] = {2.0f, 4.0f, 2.0f};  // metres searched around a point
// How far (metres, across) an object may drift from where its agent put it before
// the agent counts it as moved by code and follows it.
constexpr float kDirectMoveThreshold = 0.05f;
// A direct move up to this far (metres, across) is followed along the mesh surface.
constexpr float kFollowReach = 2.0f;
// How close (metres, across) following must come to the moved object's point.
constexpr float kFollowTolerance = 0.01f;
// A destination set again within this distance (metres) is the same destination.
constexpr float kSameDestination = 0.01f;

// Recast reserves area 0 for "not walkable": our area i is Recast area i + 1.
unsigned char RecastArea(int area) { return static_cast<unsigned char>((area & 31) + 1); }
int OurArea(unsigned char recastArea) { return recastArea > 0 ? (recastArea - 1) & 31 : -1; }

struct RecastContext : rcContext {
  RecastContext() : rcContext(false) {}
};

// The corridors' path capacity in the crowd.
constexpr int kCrowdPathCapacity = 256;

// Moves a corridor's position to `to` along the mesh surface: dtPathCorridor::movePosition,
// with its common case taken without the surface search. When `to` lies in the corridor's
// first polygon and that polygon is nowhere else on the path, the search would stop at once
// with only that polygon visited: the path stays as it is and the position becomes `to` at
// the polygon's height. Anything else goes to movePosition itself.
bool MoveCorridor(dtPathCorridor& c, const float* to, dtNavMeshQuery* query, const dtQueryFilter* filter,
                  bool quick) {
  if (!quick) return c.movePosition(to, query, filter);
  const int n = c.getPathCount();
  const dtPolyRef* path = c.getPath();
  const float* pos = c.getPos();
  const dtNavMesh* mesh = query->getAttachedNavMesh();
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (n < 1 || n >= kCrowdPathCapacity || !mesh || !dtVisfinite(pos) || !dtVisfinite(to) ||
      dtStatusFailed(mesh->getTileAndPolyByRef(path[0], &tile, &poly)) ||
      poly->getType() != DT_POLYTYPE_GROUND)
    return c.movePosition(to, query, filter);
  // The search would also cut the path back to a later visit of the first polygon.
  const dtPolyRef first = path[0];
  unsigned again = 0;
  int i = 1;
  for (; i + 4 <= n; i += 4)
    again |= static_cast<unsigned>(path[i] == first) | static_cast<unsigned>(path[i + 1] == first) |
             static_cast<unsigned>(path[i + 2] == first) | static_cast<unsigned>(path[i + 3] == first);
  for (; i < n; ++i) again |= static_cast<unsigned>(path[i] == first);
  if (again) return c.movePosition(to, query, filter);
  // A ground polygon's height is found only for a point inside it (the same inside test
  // the search starts with): a failure means `to` is elsewhere.
  float result[3] = {to[0], to[1], to[2]};
  float h = pos[1];
  if (dtStatusFailed(query->getPolyHeight(first, result, &h))) return c.movePosition(to, query, filter);
  result[1] = h;
  // The corridor sets its position only with a path start fix, which overwrites the
  // start of the path: the path and target are put back as they were.
  dtPolyRef keep[kCrowdPathCapacity];
  std::memcpy(keep, path, sizeof(dtPolyRef) * static_cast<size_t>(n));
  float target[3];
  dtVcopy(target, c.getTarget());
  c.fixPathStart(first, result);
  c.setCorridor(target, keep, n);
  return true;
}

}  // namespace

struct NavWorld::Impl {
  ~Impl() { Free(); }
  void Free() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    polys = 0;
    filterFlags.clear();
  }
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int polys = 0;
  uint32_t generation = 1;
  int framesSinceSteer = 0;                 // frames since the crowd last steered
  std::string scene;                        // the scene loaded last: names its cache file
  bool fromCache = false;                   // the last build came from the cache
  int areaBit[32];                          // flag bit of each area, -1 when absent
  std::vector<unsigned short> filterFlags;  // include flags of each crowd filter slot
  std::vector<NavMeshAgent*> agents;        // creation order
  std::vector<NavMeshAgent*> updateList;    // the agents as a frame's update found them
  bool warnedFilters = false;
  // The last area mask turned into flags, and the flags (the table changes only at a build).
  unsigned flagsMask = 0;
  unsigned short flagsOfMask = 0;
  bool flagsKnown = false;
  // Work buffers of CalculatePath, kept from call to call.
  std::vector<dtPolyRef> pathPolys;
  std::vector<float> pathCorners;
};

NavWorld::NavWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  std::fill(std::begin(impl_->areaBit), std::end(impl_->areaBit), -1);
}

NavWorld::~NavWorld() {
  for (NavMeshAgent* a : impl_->agents) {
    a->nav_ = nullptr;
    a->crowdIndex_ = -1;
  }
}

bool NavWorld::hasMesh() const { return impl_->mesh != nullptr; }
int NavWorld::polyCount() const { return impl_->polys; }
bool NavWorld::lastBuildFromCache() const { return impl_->fromCache; }

void NavWorld::OnSceneLoaded(const std::string& scene) {
  impl_->scene = scene;
  // A scene without walkable markers (the boot scene) simply has no mesh.
  bool any = !engine_.world().FindObjectsOfType<NavMeshSurface>().empty();
  if (any)
    Build();
  else {
    for (NavMeshAgent* a : impl_->agents) RemoveFromCrowd(a);
    impl_->Free();
  }
}

unsigned short NavWorld::FlagsForMask(unsigned areaMask) const {
  if (impl_->flagsKnown && impl_->flagsMask == areaMask) return impl_->flagsOfMask;
  unsigned short flags = 0;
  for (int i = 0; i < 32; ++i)
    if (((areaMask >> i) & 1u) && impl_->areaBit[i] >= 0)
      flags |= static_cast<unsigned short>(1u << impl_->areaBit[i]);
  impl_->flagsMask = areaMask;
  impl_->flagsOfMask = flags;
  impl_->flagsKnown = true;
  return flags;
}

namespace {

// The walkable input of a build: the triangles of every active marker box, each with
// its Recast area, the areas present, and the bounds of it all.
struct NavInput {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  bool present[32] = {};
  float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
};

// Phase 1: triangles of every active marker box; upward faces walkable with the
// marker's area.
NavInput GatherSurfaces(World& world, const NavBuildSettings& settings) {
  NavInput in;
  std::vector<float>& verts = in.verts;
  std::vector<int>& tris = in.tris;
  std::vector<unsigned char>& areas = in.areas;
  bool* present = in.present;
  float* bmin = in.bmin;
  float* bmax = in.bmax;
  const float cosSlope = std::cos(settings.agentMaxSlope * Mathf::Deg2Rad);
  for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>()) {
    if (s->area < 0 || s->area > 31) {
      Log::Warning("NavMeshSurface area out of range on " + s->gameObject()->name + ": " +
                   std::to_string(s->area));
      continue;
    }
    const Transform& t = s->gameObject()->transform();
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
      Vector3 local{s->center.x + (i & 1 ? 0.5f : -0.5f) * s->size.x,
                    s->center.y + (i & 2 ? 0.5f : -0.5f) * s->size.y,
                    s->center.z + (i & 4 ? 0.5f : -0.5f) * s->size.z};
      Vector3 w = t.TransformPoint(local);
      const float p[3] = {w.x, w.y, w.z};
      for (int k = 0; k < 3; ++k) {
        verts.push_back(p[k]);
        bmin[k] = std::min(bmin[k], p[k]);
        bmax[k] = std::max(bmax[k], p[k]);
      }
    }
    // Faces as corner indices (bit 0 x, bit 1 y, bit 2 z) with their local normals.
    static const int kFaces[6][4] = {{2, 3, 7, 6}, {0, 4, 5, 1}, {1, 5, 7, 3},
                                     {0, 2, 6, 4}, {4, 6, 7, 5}, {0, 1, 3, 2}};
    static const Vector3 kNormals[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
      Vector3 n = t.TransformDirection(kNormals[f]);
      bool walkable = n.y >= cosSlope && (f == 0 || f == 1 ? s->size.y * t.lossyScale().y >= 0 : true);
      unsigned char area = walkable ? RecastArea(s->area) : RC_NULL_AREA;
      const int* q = kFaces[f];
      for (int tri : {0, 1}) {
        tris.push_back(base + q[0]);
        tris.push_back(base + q[1 + tri]);
        tris.push_back(base + q[2 + tri]);
        areas.push_back(area);
      }
    }
    present[s->area] = true;
  }
  return in;
}

// Phase 2: flag bits for the areas in use, in ascending area order.
void AssignAreaBits(const bool present[32], int areaBit[32]) {
  int nextBit = 0;
  for (int i = 0; i < 32; ++i) {
    if (!present[i]) continue;
    if (nextBit >= 16) {
      Log::Warning("Navigation: more than 16 areas in one scene; area " + std::to_string(i) +
                   " shares a flag");
      areaBit[i] = 15;
      continue;
    }
    areaBit[i] = nextBit++;
  }
}

// Phase 3: the Recast configuration for the settings over the input's bounds.
rcConfig MakeConfig(const NavBuildSettings& settings, const NavInput& in) {
  float bmin[3], bmax[3];
  rcVcopy(bmin, in.bmin);
  rcVcopy(bmax, in.bmax);
  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 4;
  cfg.mergeRegionArea = 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch * 1;
  bmin[1] -= 1.0f;
  bmax[1] += settings.agentHeight;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// Phase 4: Recast's pipeline (heightfield, compact heightfield, regions, contours,
// polygon mesh, detail mesh) and the Detour mesh data made from it, with each
// polygon's flag from its area; polys receives the polygon count. False when a stage
// fails (with a warning when the mesh has no polygon).
bool BuildMeshData(const NavInput& in, const rcConfig& cfg, const NavBuildSettings& settings,
                   const int areaBit[32], unsigned char*& navData, int& navDataSize, int& polys) {
  const std::vector<float>& verts = in.verts;
  const std::vector<int>& tris = in.tris;
  const std::vector<unsigned char>& areas = in.areas;
  RecastContext ctx;
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  bool ok = hf && rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  ok = ok && rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                                  areas.data(), static_cast<int>(areas.size()), *hf, cfg.walkableClimb);
  if (ok) {
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    chf = rcAllocCompactHeightfield();
    ok = chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
  }
  ok = ok && rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
  ok = ok && rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  if (ok) {
    cset = rcAllocContourSet();
    ok = cset && rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
  }
  if (ok) {
    pmesh = rcAllocPolyMesh();
    ok = pmesh && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
  }
  if (ok) {
    dmesh = rcAllocPolyMeshDetail();
    ok = dmesh &&
         rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  }
  if (ok && pmesh->npolys == 0) {
    Log::Warning("Navigation: the walkable surfaces left no polygon (too narrow?)");
    ok = false;
  }
  if (ok) {
    for (int i = 0; i < pmesh->npolys; ++i) {
      int area = OurArea(pmesh->areas[i]);
      pmesh->flags[i] =
          area >= 0 && areaBit[area] >= 0 ? static_cast<unsigned short>(1u << areaBit[area]) : 0;
    }
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = settings.agentHeight;
    p.walkableRadius = settings.agentRadius;
    p.walkableClimb = settings.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    ok = dtCreateNavMeshData(&p, &navData, &navDataSize);
    if (ok) polys = pmesh->npolys;
  }
  rcFreeHeightField(hf);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  return ok;
}

#ifndef ISLE_RECAST_DETOUR_ID
#define ISLE_RECAST_DETOUR_ID "unknown"
#endif

// The cache key of a build: everything the mesh data depends on.
uint64_t CacheKey(const NavInput& in, const rcConfig& cfg, const NavBuildSettings& settings,
                  const int areaBit[32]) {
  navcache::Hasher h;
  const std::string lib = ISLE_RECAST_DETOUR_ID;
  h.Add(lib.data(), lib.size());
  h.AddValue(DT_NAVMESH_MAGIC);
  h.AddValue(DT_NAVMESH_VERSION);
  h.Add(in.verts.data(), in.verts.size() * sizeof(float));
  h.Add(in.tris.data(), in.tris.size() * sizeof(int));
  h.Add(in.areas.data(), in.areas.size());
  h.Add(areaBit, 32 * sizeof(int));
  const float fs[] = {cfg.cs,
                      cfg.ch,
                      cfg.walkableSlopeAngle,
                      cfg.maxSimplificationError,
                      cfg.detailSampleDist,
                      cfg.detailSampleMaxError,
                      cfg.bmin[0],
                      cfg.bmin[1],
                      cfg.bmin[2],
                      cfg.bmax[0],
                      cfg.bmax[1],
                      cfg.bmax[2],
                      settings.agentHeight,
                      settings.agentRadius,
                      settings.agentMaxClimb};
  h.Add(fs, sizeof fs);
  const int is[] = {cfg.walkableHeight,  cfg.walkableClimb, cfg.walkableRadius,
                    cfg.maxEdgeLen,      cfg.minRegionArea, cfg.mergeRegionArea,
                    cfg.maxVertsPerPoly, cfg.width,         cfg.height};
  h.Add(is, sizeof is);
  return h.h;
}

}  // namespace

bool NavWorld::Build() {
  Impl& m = *impl_;
  for (NavMeshAgent* a : m.agents) RemoveFromCrowd(a);
  m.Free();
  ++m.generation;
  std::fill(std::begin(m.areaBit), std::end(m.areaBit), -1);
  m.flagsKnown = false;

  const NavInput in = GatherSurfaces(engine_.world(), settings);
  if (in.tris.empty()) {
    Log::Warning("Navigation: no walkable surface in the scene; no navigation mesh");
    return false;
  }
  AssignAreaBits(in.present, m.areaBit);
  const rcConfig cfg = MakeConfig(settings, in);
  m.fromCache = false;
  const std::string& cacheDir = engine_.options().cacheDir;
  const std::string cachePath = cacheDir.empty() ? std::string() : navcache::PathFor(cacheDir, m.scene);
  const uint64_t key = cachePath.empty() ? 0 : CacheKey(in, cfg, settings, m.areaBit);
  if (!cachePath.empty()) {
    std::vector<unsigned char> stored;
    std::string why;
    int polys = 0;
    const navcache::ReadResult r = navcache::Read(cachePath, key, stored, polys, why);
    if (r == navcache::ReadResult::Hit) {
      // Detour takes the data over (and frees it): a copy in its own allocation.
      auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(stored.size()), DT_ALLOC_PERM));
      std::memcpy(data, stored.data(), stored.size());
      m.mesh = dtAllocNavMesh();
      if (dtStatusSucceed(m.mesh->init(data, static_cast<int>(stored.size()), DT_TILE_FREE_DATA))) {
        m.polys = polys;
        m.fromCache = true;
      } else {
        dtFree(data);
        dtFreeNavMesh(m.mesh);
        m.mesh = nullptr;
        Log::Warning("Navigation: the navigation mesh cache " + cachePath +
                     " holds data Detour refuses; building the mesh anew");
      }
    } else if (r == navcache::ReadResult::Damaged) {
      Log::Warning("Navigation: the navigation mesh cache " + cachePath + " is damaged (" + why +
                   "); building the mesh anew");
    }
  }
  if (!m.mesh) {
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    const bool ok = BuildMeshData(in, cfg, settings, m.areaBit, navData, navDataSize, m.polys);
    if (!ok) {
      dtFree(navData);
      m.polys = 0;
      Log::Error("Navigation: building the navigation mesh failed");
      return false;
    }
    if (!cachePath.empty()) {
      std::string why;
      if (!navcache::Write(cachePath, key, navData, navDataSize, m.polys, why))
        Log::Warning("Navigation: the navigation mesh cache was not saved: " + why);
    }
    m.mesh = dtAllocNavMesh();
    if (dtStatusFailed(m.mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
      dtFree(navData);
      m.Free();
      Log::Error("Navigation: the navigation mesh data was refused");
      return false;
    }
  }
  m.framesSinceSteer = 0;
  m.query = dtAllocNavMeshQuery();
  m.query->init(m.mesh, 8192);
  m.crowd = dtAllocCrowd();
  m.crowd->init(settings.maxAgents, 2.0f, m.mesh);
  // Avoidance quality (the sample's "medium" setting).
  dtObstacleAvoidanceParams oap = *m.crowd->getObstacleAvoidanceParams(0);
  oap.velBias = 0.5f;
  oap.adaptiveDivs = 5;
  oap.adaptiveRings = 2;
  oap.adaptiveDepth = 2;
  m.crowd->setObstacleAvoidanceParams(0, &oap);
  return true;
}

// ---- paths ----

bool NavWorld::CalculatePath(Vector3 from, Vector3 to, unsigned areaMask, NavMeshPath& path) {
  path.ClearCorners();
  Impl& m = *impl_;
  if (!m.query) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(FlagsForMask(areaMask));
  filter.setExcludeFlags(0);
  dtPolyRef startRef = 0, endRef = 0;
  float sp[3] = {from.x, from.y, from.z}, ep[3] = {to.x, to.y, to.z}, ns[3], ne[3];
  m.query->findNearestPoly(sp, kPlaceExtents, &filter, &startRef, ns);
  m.query->findNearestPoly(ep, kPlaceExtents, &filter, &endRef, ne);
  if (!startRef || !endRef) return false;
  std::vector<dtPolyRef>& polys = m.pathPolys;
  polys.resize(kMaxPathPolys);
  int n = 0;
  dtStatus st = m.query->findPath(startRef, endRef, ns, ne, &filter, polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return false;
  float endPos[3];
  rcVcopy(endPos, ne);
  if (polys[n - 1] != endRef) m.query->closestPointOnPoly(polys[n - 1], ne, endPos, nullptr);
  std::vector<float>& corners = m.pathCorners;
  corners.resize(kMaxCorners * 3);
  int nc = 0;
  m.query->findStraightPath(ns, endPos, polys.data(), n, corners.data(), nullptr, nullptr, &nc, kMaxCorners);
  path.corners.reserve(static_cast<size_t>(nc));
  for (int i = 0; i < nc; ++i)
    path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
  path.polys_.assign(polys.begin(), polys.begin() + n);
  path.end_ = {endPos[0], endPos[1], endPos[2]};
  path.builtFor_ = m.generation;
  path.status = (polys[n - 1] == endRef && !dtStatusDetail(st, DT_PARTIAL_RESULT))
                    ? NavMeshPathStatus::PathComplete
                    : NavMeshPathStatus::PathPartial;
  return true;
}

bool NavWorld::SamplePosition(Vector3 near, unsigned areaMask, Vector3& onMesh) {
  if (!impl_->query) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(FlagsForMask(areaMask));
  dtPolyRef ref = 0;
  float p[3] = {near.x, near.y, near.z}, r[3];
  impl_->query->findNearestPoly(p, kPlaceExtents, &filter, &ref, r);
  if (!ref) return false;
  onMesh = {r[0], r[1], r[2]};
  return true;
}

// ---- agents ----

void NavWorld::Register(NavMeshAgent* a) {
  if (std::find(impl_->agents.begin(), impl_->agents.end(), a) == impl_->agents.end())
    impl_->agents.push_back(a);
}

void NavWorld::Unregister(NavMeshAgent* a) {
  RemoveFromCrowd(a);
  impl_->agents.erase(std::remove(impl_->agents.begin(), impl_->agents.end(), a), impl_->agents.end());
}

void NavWorld::RemoveFromCrowd(NavMeshAgent* a) {
  if (a->crowdIndex_ >= 0 && impl_->crowd && a->generation_ == impl_->generation)
    impl_->crowd->removeAgent(a->crowdIndex_);
  a->crowdIndex_ = -1;
  a->requestLive_ = false;
  a->idle_ = false;
}

namespace {
bool Wants(const NavMeshAgent* a) {
  return !a->IsDestroyed() && a->enabled && a->gameObject() && !a->gameObject()->IsDestroyed() &&
         a->gameObject()->activeInHierarchy();
}
}  // namespace

bool NavWorld::SyncAgent(NavMeshAgent* a) {
  Impl& m = *impl_;
  if (a->crowdIndex_ >= 0 && a->generation_ != m.generation) {  // mesh rebuilt
    a->crowdIndex_ = -1;
    a->requestLive_ = false;
    a->idle_ = false;
  }
  if (!Wants(a) || !m.crowd) {
    RemoveFromCrowd(a);
    return false;
  }
  unsigned short flags = FlagsForMask(a->areaMask);
  if (a->crowdIndex_ >= 0) {
    // Already in the crowd with the same filter, speed, acceleration and idling: nothing
    // to hand over (a filter slot holds one set of flags, each in one slot only).
    const int fi = a->appliedFilter_;
    const bool sameFilter =
        fi >= 0 && static_cast<size_t>(fi) < m.filterFlags.size() && m.filterFlags[fi] == flags;
    if (sameFilter && (a->isStopped ? 0.0f : a->speed) == a->appliedSpeed_ &&
        a->acceleration == a->appliedAccel_ && (tuning.idleWhenStopped && a->isStopped) == a->idle_)
      return true;
  }
  return HandOver(a, flags);
}

bool NavWorld::HandOver(NavMeshAgent* a, unsigned short flags) {
  Impl& m = *impl_;
  int filterIndex = -1;
  for (size_t i = 0; i < m.filterFlags.size(); ++i)
    if (m.filterFlags[i] == flags) filterIndex = static_cast<int>(i);
  if (filterIndex < 0) {
    if (m.filterFlags.size() < DT_CROWD_MAX_QUERY_FILTER_TYPE) {
      filterIndex = static_cast<int>(m.filterFlags.size());
      m.filterFlags.push_back(flags);
      dtQueryFilter* f = m.crowd->getEditableFilter(filterIndex);
      f->setIncludeFlags(flags);
      f->setExcludeFlags(0);
    } else {
      if (!m.warnedFilters) Log::Warning("Navigation: more than 16 different area masks at once");
      m.warnedFilters = true;
      filterIndex = 0;
    }
  }
  dtCrowdAgentParams p{};
  p.radius = a->radius;
  p.height = a->height;
  p.maxAcceleration = a->acceleration;
  p.maxSpeed = a->isStopped ? 0.0f : a->speed;
  // A stopped agent steers nowhere: it is only an obstacle to the others.
  const bool idle = tuning.idleWhenStopped && a->isStopped;
  p.collisionQueryRange = a->radius * 12.0f;
  p.pathOptimizationRange = a->radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = idle ? 0
                       : DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = static_cast<unsigned char>(filterIndex);
  if (a->crowdIndex_ < 0) {
    Vector3 pos = a->transform()->position();
    float pt[3] = {pos.x, pos.y, pos.z}, nearest[3];
    dtPolyRef ref = 0;
    m.query->findNearestPoly(pt, kPlaceExtents, m.crowd->getFilter(filterIndex), &ref, nearest);
    if (!ref) return false;  // not near the mesh (yet): tried again next frame
    int idx = m.crowd->addAgent(nearest, &p);
    if (idx < 0) {
      Log::Warning("Navigation: too many agents; " + a->gameObject()->name + " stands still");
      return false;
    }
    a->crowdIndex_ = idx;
    a->generation_ = m.generation;
    a->lastWritten_ = pos;
    a->appliedSpeed_ = p.maxSpeed;
    a->appliedAccel_ = p.maxAcceleration;
    a->appliedFlags_ = flags;
    a->appliedFilter_ = filterIndex;
    a->requestLive_ = false;
    a->idle_ = idle;
    if (a->hasDestination_) RequestTarget(a);
    return true;
  }
  if (p.maxSpeed != a->appliedSpeed_ || p.maxAcceleration != a->appliedAccel_ ||
      filterIndex != a->appliedFilter_ || idle != a->idle_) {
    bool stopping = p.maxSpeed == 0 && a->appliedSpeed_ != 0;
    m.crowd->updateAgentParameters(a->crowdIndex_, &p);
    if (stopping) {
      // A stop is immediate; without idling the path stays.
      dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
    }
    a->appliedSpeed_ = p.maxSpeed;
    a->appliedAccel_ = p.maxAcceleration;
    a->appliedFlags_ = flags;
    a->appliedFilter_ = filterIndex;
    if (idle && !a->idle_) {
      // The crowd drops the target (and with it the corridor beyond the agent's polygon).
      m.crowd->resetMoveTarget(a->crowdIndex_);
      a->requestLive_ = false;
      a->idle_ = true;
    } else if (!idle && a->idle_) {
      a->idle_ = false;
      if (a->hasDestination_) RequestTarget(a);
    }
  }
  return true;
}

bool NavWorld::RequestTarget(NavMeshAgent* a) {
  Impl& m = *impl_;
  if (a->crowdIndex_ < 0 || !m.crowd) return false;
  const int filterIndex = a->appliedFilter_ < 0 ? 0 : a->appliedFilter_;
  const dtQueryFilter* f = m.crowd->getFilter(filterIndex);
  const unsigned flags = f->getIncludeFlags() | (static_cast<unsigned>(f->getExcludeFlags()) << 16);
  const Vector3 d = a->destination_;
  if (a->targetGeneration_ != m.generation || a->targetFlags_ != flags || !SameBits(a->targetAsked_, d)) {
    // Robots re-request the same finish whenever they are moved directly.
    float pt[3] = {d.x, d.y, d.z}, nearest[3];
    dtPolyRef ref = 0;
    m.query->findNearestPoly(pt, kPlaceExtents, f, &ref, nearest);
    a->targetAsked_ = d;
    a->targetFlags_ = flags;
    a->targetGeneration_ = m.generation;
    a->targetRef_ = ref;
    a->targetOnMesh_ = {nearest[0], nearest[1], nearest[2]};
  }
  if (!a->targetRef_) return false;
  if (a->idle_) return true;  // planned when the agent walks on
  if (tuning.keepSameRequest && a->requestLive_ && a->requestFilter_ == filterIndex &&
      Vector3::Distance(a->requested_, d) <= kSameDestination) {
    const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
    const int st = ag ? static_cast<int>(ag->targetState) : static_cast<int>(DT_CROWDAGENT_TARGET_NONE);
    if (st == DT_CROWDAGENT_TARGET_VALID || st == DT_CROWDAGENT_TARGET_REQUESTING ||
        st == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || st == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
      return true;  // the request (or the path it gave) stands
  }
  const float nearest[3] = {a->targetOnMesh_.x, a->targetOnMesh_.y, a->targetOnMesh_.z};
  const bool ok = m.crowd->requestMoveTarget(a->crowdIndex_, a->targetRef_, nearest);
  a->requestLive_ = ok;
  a->requested_ = d;
  a->requestFilter_ = filterIndex;
  return ok;
}

bool NavWorld::ApplyPath(NavMeshAgent* a, const NavMeshPath& path) {
  Impl& m = *impl_;
  if (path.polys_.empty() || path.builtFor_ != m.generation || path.status == NavMeshPathStatus::PathInvalid)
    return false;
  if (!SyncAgent(a)) return false;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
  if (!ag || !ag->active) return false;
  a->destination_ = path.end_;
  a->hasDestination_ = true;
  if (a->idle_) return true;  // planned again when the agent walks on
  dtPolyRef first = ag->corridor.getFirstPoly();
  if (first != path.polys_.front()) {
    // The agent is no longer where the path starts: plan to the same end instead.
    return RequestTarget(a);
  }
  float end[3] = {path.end_.x, path.end_.y, path.end_.z};
  ag->corridor.setCorridor(end, path.polys_.data(), static_cast<int>(path.polys_.size()));
  ag->boundary.reset();
  ag->partial = path.status == NavMeshPathStatus::PathPartial;
  ag->targetRef = path.polys_.back();
  dtVcopy(ag->targetPos, end);
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  a->requestLive_ = true;
  a->requested_ = path.end_;
  a->requestFilter_ = a->appliedFilter_;
  return true;
}

void NavWorld::ResetAgentPath(NavMeshAgent* a) {
  a->requestLive_ = false;
  if (a->crowdIndex_ >= 0 && impl_->crowd && a->generation_ == impl_->generation)
    impl_->crowd->resetMoveTarget(a->crowdIndex_);
}

bool NavWorld::TeleportAgent(NavMeshAgent* a, Vector3 pos) {
  Impl& m = *impl_;
  if (!SyncAgent(a)) return false;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
  float pt[3] = {pos.x, pos.y, pos.z}, nearest[3];
  dtPolyRef ref = 0;
  m.query->findNearestPoly(pt, kPlaceExtents, m.crowd->getFilter(a->appliedFilter_), &ref, nearest);
  if (!ref) return false;
  bool hadTarget =
      ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
  // Reset the agent in place (what adding it anew would do, keeping its slot).
  ag->corridor.reset(ref, nearest);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0;
  ag->targetReplanTime = 0;
  ag->nneis = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  dtVcopy(ag->npos, nearest);
  ag->desiredSpeed = 0;
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  ag->targetState = DT_CROWDAGENT_TARGET_NONE;
  a->lastWritten_ = pos;
  a->requestLive_ = false;
  if (hadTarget && a->hasDestination_) RequestTarget(a);
  return true;
}

bool NavWorld::FollowMove(NavMeshAgent* a, Vector3 pos) {
  Impl& m = *impl_;
  if (a->crowdIndex_ < 0 || !m.crowd || a->generation_ != m.generation) return false;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
  if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
  const float* cur = ag->corridor.getPos();
  const float fx = pos.x - cur[0], fz = pos.z - cur[2];
  if (fx * fx + fz * fz > kFollowReach * kFollowReach) return false;
  const float pt[3] = {pos.x, pos.y, pos.z};
  const dtQueryFilter* f = m.crowd->getFilter(a->appliedFilter_ < 0 ? 0 : a->appliedFilter_);
  if (!MoveCorridor(ag->corridor, pt, m.query, f, tuning.quickCorridorMoves)) return false;
  const float* got = ag->corridor.getPos();
  const float gx = pos.x - got[0], gz = pos.z - got[2];
  if (gx * gx + gz * gz > kFollowTolerance * kFollowTolerance) return false;
  // As a placement would: the move takes the agent's speed away, not its path.
  dtVcopy(ag->npos, got);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  ag->desiredSpeed = 0;
  a->lastWritten_ = pos;
  return true;
}

bool NavWorld::AgentHasPath(const NavMeshAgent* a) const {
  if (a->crowdIndex_ < 0 || !impl_->crowd || a->generation_ != impl_->generation) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
  return ag && ag->active && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavWorld::AgentPathPending(const NavMeshAgent* a) const {
  if (a->crowdIndex_ < 0 || !impl_->crowd || a->generation_ != impl_->generation) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
  return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

float NavWorld::AgentRemaining(const NavMeshAgent* a) const {
  if (!AgentHasPath(a)) return 0;
  dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex_);
  std::vector<float> corners(kMaxCorners * 3);
  std::vector<unsigned char> flags(kMaxCorners);
  std::vector<dtPolyRef> polys(kMaxCorners);
  int n = ag->corridor.findCorners(corners.data(), flags.data(), polys.data(), kMaxCorners, impl_->query,
                                   impl_->crowd->getFilter(a->appliedFilter_ < 0 ? 0 : a->appliedFilter_));
  float d = 0;
  const float* prev = ag->npos;
  for (int i = 0; i < n; ++i) {
    d += std::sqrt(dtVdist2DSqr(prev, &corners[i * 3]));
    prev = &corners[i * 3];
  }
  return d;
}

Vector3 NavWorld::AgentVelocity(const NavMeshAgent* a) const {
  if (a->crowdIndex_ < 0 || !impl_->crowd || a->generation_ != impl_->generation) return {};
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->crowdIndex_);
  return ag ? Vector3{ag->vel[0], ag->vel[1], ag->vel[2]} : Vector3{};
}

void NavWorld::CoastAgents(float dt) {
  Impl& m = *impl_;
  for (NavMeshAgent* a : m.updateList) {
    if (a->crowdIndex_ < 0 || a->generation_ != m.generation) continue;
    dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
    if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
    // The crowd's own clocks (re-planning, path shortening) run on in real time.
    ag->targetReplanTime += dt;
    if (ag->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) ag->topologyOptTime += dt;
    if (dtVlen(ag->vel) <= 0.0001f) continue;
    // As the crowd moves an agent: on along its velocity, kept on the mesh surface.
    dtVmad(ag->npos, ag->npos, ag->vel, dt);
    const dtQueryFilter* f = m.crowd->getFilter(a->appliedFilter_ < 0 ? 0 : a->appliedFilter_);
    MoveCorridor(ag->corridor, ag->npos, m.query, f, tuning.quickCorridorMoves);
    dtVcopy(ag->npos, ag->corridor.getPos());
    if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY)
      ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
  }
}

void NavWorld::Update(float dt) {
  Impl& m = *impl_;
  if (!m.crowd) return;
  // A copy (reused from frame to frame): the loops below must not see agents come or go.
  std::vector<NavMeshAgent*>& list = m.updateList;
  list = m.agents;
  for (NavMeshAgent* a : list) {
    if (!SyncAgent(a)) continue;
    // Moved by code since the agent last placed it: the agent follows.
    Vector3 pos = a->transform()->position();
    float dx = pos.x - a->lastWritten_.x, dz = pos.z - a->lastWritten_.z;
    if (dx * dx + dz * dz > kDirectMoveThreshold * kDirectMoveThreshold &&
        !(tuning.followShortMoves && FollowMove(a, pos)))
      TeleportAgent(a, pos);
  }
  // The crowd steers on the first frame after a build and then on every steerEvery-th.
  if (m.framesSinceSteer == 0)
    m.crowd->update(dt, nullptr);
  else
    CoastAgents(dt);
  if (++m.framesSinceSteer >= std::max(1, tuning.steerEvery)) m.framesSinceSteer = 0;
  // An agent still in the crowd here was wanted by the first loop, and nothing since
  // (the crowd's step) changes what an agent wants.
  for (NavMeshAgent* a : list) {
    if (a->crowdIndex_ < 0 || a->isStopped) continue;
    const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
    if (!ag || !ag->active) continue;
    Transform& t = *a->transform();
    Vector3 pos = t.position();
    Vector3 next{ag->npos[0], pos.y, ag->npos[2]};  // height stays with physics
    if (std::fabs(next.x - pos.x) > 1e-6f || std::fabs(next.z - pos.z) > 1e-6f) t.setPosition(next);
    a->lastWritten_ = next;
    Vector3 v{ag->vel[0], 0, ag->vel[2]};
    if (a->updateRotation && v.sqrMagnitude() > 0.01f) {
      if (!a->faceKnown_ || !SameBits(a->faceVelX_, v.x) || !SameBits(a->faceVelZ_, v.z)) {
        a->face_ = Quaternion::LookRotation(v.normalized(), Vector3::up());
        a->faceVelX_ = v.x;
        a->faceVelZ_ = v.z;
        a->faceKnown_ = true;
      }
      t.setRotation(Quaternion::RotateTowards(t.rotation(), a->face_, a->angularSpeed * dt));
    }
  }
}

}  // namespace isle
