#include <algorithm>

#include "game/FieldAccess.h"
#include "game/Physical.h"
#include "vorthen/blast/AirBlast.h"
#include "weaponlib/guards/PoolSlot.h"

namespace vorthen {

void AirBlast::CollectPoolCandidates(const EntityPoolView& pool, std::uint8_t kind, std::int32_t limit,
                                     const BlastScan& scan, AirBlastCandidates& list) {
    if (pool.objects == nullptr || pool.flags == nullptr || pool.size <= 0 || pool.entrySize == 0 ||
        scan.bounds == nullptr) {
        return;
    }
    const Vec3 unitAim = Normalised(scan.aim);
    const std::int32_t slots = std::min(pool.size, limit);
    // Entries lie far apart: ask for the next ones' first bytes while this one is judged. The bytes
    // the filters read end at the area byte and may straddle two cache lines, so both are asked for.
    constexpr std::int32_t kAhead = 16;
    for (std::int32_t i = 0; i < slots; ++i) {
        if (i + kAhead < slots) {
            const std::uint8_t* ahead = pool.objects + static_cast<std::size_t>(i + kAhead) * pool.entrySize;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + game::entity::kArea);
        }
        if (pool.flags[i] < 0) continue;
        const std::uint8_t* entity = pool.objects + static_cast<std::size_t>(i) * pool.entrySize;
        if (entity == scan.carrier) continue;
        if (game::FieldValue<std::uint8_t>(entity, game::entity::kFlags1D) & game::entity::kFlagRemoveFromWorld) continue;
        if (!(game::FieldValue<std::uint8_t>(entity, game::entity::kFlags1C) & game::entity::kFlagUsesCollision)) continue;
        const std::uint8_t area = game::FieldValue<std::uint8_t>(entity, game::entity::kArea);
        if (area != scan.carrierArea && area != game::entity::kAreaEverywhere) continue;
        const std::int16_t model = game::FieldValue<std::int16_t>(entity, game::entity::kModelIndex);
        // The collision model is found through the model table: an index outside it is never looked up.
        if (model < 0 || model >= scan.modelCount) continue;
        const EntityBounds bounds = scan.bounds(entity);
        if (!bounds.ok) continue;
        const AirBlastFalloff falloff = FalloffAlongUnitAim(scan.muzzle, unitAim, bounds.centre, bounds.radius);
        if (!falloff.accepted) continue;
        if (scan.accept != nullptr && !scan.accept(entity, falloff)) continue;
        AirBlastCandidate candidate;
        candidate.kind = kind;
        candidate.reference = weaponlib::PoolHandleAt(pool.AsPool(), i);
        candidate.distance = falloff.distance;
        candidate.falloff = falloff;
        list.Add(candidate);
    }
}

}  // namespace vorthen
