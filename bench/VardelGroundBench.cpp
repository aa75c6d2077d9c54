// The ground correction's work for one render of a struck ped from its cached skin snapshot:
// 8192 vertices of four influences each, 64 current bone matrices taken into the work array, the
// lowest vertex found and the offset computed. Budget: under 100 us on the host.

#include <benchmark/benchmark.h>

#include <vector>

#include "ombrix/engine/vardel/ground/VardelGroundOffset.h"
#include "ombrix/engine/vardel/ground/VardelSkinSnapshot.h"

namespace {

void VardelGround(benchmark::State& state) {
    constexpr std::uint32_t kNodes = 64;
    std::vector<float> rwMatrices(kNodes * 16, 0.0f);
    for (std::uint32_t n = 0; n < kNodes; ++n) {
        float* m = &rwMatrices[n * 16];
        m[0] = m[5] = m[10] = 1.0f;
        m[12] = 0.01f * n;
        m[14] = 0.02f * n - 0.6f;
    }
    std::vector<ombrix::VardelBoneMatrix> skinToBone(kNodes);
    for (std::uint32_t n = 0; n < kNodes; ++n) skinToBone[n] = ombrix::VardelBoneMatrixFrom(&rwMatrices[n * 16]);

    std::vector<ombrix::VardelSkinVertex> vertices(ombrix::kVardelSkinMaxVertices);
    const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (std::uint32_t v = 0; v < vertices.size(); ++v) {
        const float p[3] = {0.001f * (v % 97), 0.002f * (v % 53), 0.0002f * v};
        const std::uint8_t bones[4] = {static_cast<std::uint8_t>(v % kNodes), static_cast<std::uint8_t>((v + 1) % kNodes),
                                       static_cast<std::uint8_t>((v + 7) % kNodes),
                                       static_cast<std::uint8_t>((v + 13) % kNodes)};
        if (!ombrix::BuildVardelSkinVertex(p, weights, bones, kNodes, skinToBone.data(), vertices[v])) {
            state.SkipWithError("fixture vertex refused");
            return;
        }
    }

    ombrix::VardelBoneMatrix work[ombrix::kVardelSkinMaxBones];
    float previousOffset = 0.0f, previousMinZ = 0.0f;
    for (auto _ : state) {
        for (auto& w : work) w = {};
        for (std::uint32_t n = 0; n < kNodes; ++n) work[n] = ombrix::VardelBoneMatrixFrom(&rwMatrices[n * 16]);
        float minZ = 0.0f;
        const bool ok = ombrix::LowestVardelSkinZ(vertices.data(), vertices.size(), work, kNodes, minZ);
        const float offset =
            ombrix::ComputeVardelGroundOffset(ok, false, previousOffset, previousMinZ, minZ, 0.0f, 1.0f, 16.0f);
        previousOffset = offset;
        previousMinZ = minZ;
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(VardelGround)->Unit(benchmark::kMicrosecond);

}  // namespace
