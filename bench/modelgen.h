// Test models for the whole-run benchmark: structured meshes of 2-D quadrilaterals and
// triangles and 3-D bricks and tetrahedra, written as interface files with a chosen
// superelement level and node numbering, and their elements in random order.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

enum class Shape { kQuad, kTri, kBrick, kTet };
// As meshed; mesh-order blocks of kBlock nodes placed in random order (each block keeps
// its own order, as a model meshed in pieces and merged); every node at random.
enum class Numbering { kMeshed, kBlocks, kShuffled };
inline constexpr std::int32_t kBlock = 10000;

struct ModelSpec {
  Shape shape = Shape::kQuad;
  std::int32_t target_nodes = 10000;  // the grid is the nearest square or cube
  std::int32_t level = 0;             // superelement level of the IDENT card
  Numbering numbering = Numbering::kMeshed;
  std::uint64_t seed = 1;
};

struct ModelFacts {
  std::int32_t nodes = 0, elements = 0;
  std::int64_t bytes = 0;
};

const char* ShapeName(Shape s);
const char* NumberingName(Numbering n);

// Writes the model of RECIPE to PATH. Throws std::runtime_error when it cannot.
ModelFacts WriteModel(const ModelSpec& recipe, const std::string& path);

}  // namespace bench
