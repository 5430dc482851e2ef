#define FAULT_MODULE "ENV"
#include "state.h"

#include "pf_files.h"
#include "pf_graphics.h"
#include "pf_system.h"

#include <unordered_map>

RunState Program;
WorldState World;
LevelState Level;
ViewState View;

void StartRun() {
    FAULT_MARK();
    Program = RunState{};
    int32_t w = 0, h = 0, depth = 0;
    PfDesktopQuery(&w, &h, &depth);
    Program.DesktopWidth = static_cast<float>(w);
    Program.DesktopHeight = static_cast<float>(h);
    Program.DesktopDepth = static_cast<int8_t>(depth);
    Program.CorePath = PfWorkingFolder() + "CORE/";
}

void StartWorld() {
    FAULT_MARK();
    World = WorldState{};
    Level = LevelState{};
    View = ViewState{};
    // Until the configuration names the logs, both point at the core folder itself, which
    // cannot be opened as a file.
    World.ERRORPATH = Program.CorePath;
    World.WARNINGS = Program.CorePath;
}

void StartLevel() { Level = LevelState{}; }

void RequestLevel(int32_t level) { World.RequestedLevel = level; }

ObjectFrames& OwnFrames(WorldObject& o) {
    std::vector<ObjectFrames>& tables = World.FrameTables;
    if (tables.empty()) tables.emplace_back();
    if (o.FramesSlot <= 0 || static_cast<size_t>(o.FramesSlot) >= tables.size()) {
        tables.emplace_back();
        o.FramesSlot = static_cast<int32_t>(tables.size() - 1);
    }
    return tables[static_cast<size_t>(o.FramesSlot)];
}

namespace {
// The pool behind PooledName: every name once, index 0 the empty one. It only grows, by
// the distinct names a world's types and levels use.
struct NamePool {
    std::vector<std::string> names{std::string()};
    std::unordered_map<std::string, int32_t> index{{std::string(), 0}};
};
NamePool& Pool() {
    static NamePool pool;
    return pool;
}
}  // namespace

PooledName::PooledName(const std::string& text) {
    NamePool& pool = Pool();
    auto [at, fresh] = pool.index.emplace(text, static_cast<int32_t>(pool.names.size()));
    if (fresh) pool.names.push_back(text);
    index = at->second;
}

const std::string& PooledName::str() const {
    const NamePool& pool = Pool();
    return index >= 0 && static_cast<size_t>(index) < pool.names.size() ? pool.names[static_cast<size_t>(index)]
                                                                        : pool.names[0];
}
