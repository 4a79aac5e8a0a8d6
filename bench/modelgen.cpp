/*
 * Turns a recipe into a formatted interface file. A structured grid is built first, with elements
 * listed by 0-based mesh node; each mesh node then gets a 1-based internal number, and the cards
 * are written with nodes in internal order and elements shuffled. One random generator serves the
 * numbering, the element order and the coordinates in that sequence, so an added, removed or moved
 * draw changes everything drawn after it.
 */
#include "bench/modelgen.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

using Rng = std::mt19937_64;

// Fisher-Yates with our own draw, so a seed gives the same model on every library.
template <typename T>
void Shuffle(std::vector<T>& v, Rng& rng) {
  // Position i-1 is swapped with one of the positions 0 to i-1, itself included. A vector of no or
  // one entry makes no draw.
  for (std::size_t i = v.size(); i > 1; --i) {
    const std::size_t j = static_cast<std::size_t>(rng() % i);
    std::swap(v[i - 1], v[j]);
  }
}

struct Mesh {
  std::int32_t nx = 0, ny = 0, nz = 1;
  std::int32_t type = 0, per = 0;     // element type and its node count
  std::vector<std::int32_t> conn;     // PER mesh node ids (0-based) per element
  std::int32_t nodes() const { return nx * ny * nz; }
};

Mesh Build(Shape shape, std::int32_t target) {
  Mesh m;
  const bool flat = shape == Shape::kQuad || shape == Shape::kTri;
  if (flat) {
    // The side is rounded, so the node count can miss the target: 50,000 nodes in a cube give side
    // 37 and 50,653 nodes.
    m.nx = m.ny = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(target))));
  } else {
    m.nx = m.ny = m.nz = static_cast<std::int32_t>(std::lround(std::cbrt(static_cast<double>(target))));
  }
  auto id = [&](std::int32_t x, std::int32_t y, std::int32_t z) { return x + m.nx * (y + m.ny * z); };
  switch (shape) {
    case Shape::kQuad: m.type = 24; m.per = 4; break;
    case Shape::kTri: m.type = 25; m.per = 3; break;
    case Shape::kBrick: m.type = 21; m.per = 8; break;
    case Shape::kTet: m.type = 33; m.per = 4; break;
  }
  if (flat) {
    // Cells are one fewer than nodes along each axis, so a side of 1 gives no elements.
    for (std::int32_t y = 0; y + 1 < m.ny; ++y)
      for (std::int32_t x = 0; x + 1 < m.nx; ++x) {
        const std::int32_t a = id(x, y, 0), b = id(x + 1, y, 0), c = id(x + 1, y + 1, 0),
                           d = id(x, y + 1, 0);
        if (shape == Shape::kQuad) {
          m.conn.insert(m.conn.end(), {a, b, c, d});
        } else {  // the square split along its diagonal a-c
          // Both triangles go round the square in the same sense as a, b, c, d.
          m.conn.insert(m.conn.end(), {a, b, c, a, c, d});
        }
      }
    return m;
  }
  for (std::int32_t z = 0; z + 1 < m.nz; ++z)
    for (std::int32_t y = 0; y + 1 < m.ny; ++y)
      for (std::int32_t x = 0; x + 1 < m.nx; ++x) {
        // Bit 1 steps in x, bit 2 in y and bit 4 in z, so v(5) is the corner (x+1, y, z+1).
        auto v = [&](int bits) { return id(x + (bits & 1), y + ((bits >> 1) & 1), z + ((bits >> 2) & 1)); };
        if (shape == Shape::kBrick) {
          // Corners 3 and 2 are swapped, and 7 and 6 likewise, so that each face is walked round
          // its edge instead of crossing it.
          m.conn.insert(m.conn.end(), {v(0), v(1), v(3), v(2), v(4), v(5), v(7), v(6)});
          continue;
        }
        // Six tetrahedra along the cube's main diagonal, one for each order of the axes;
        // neighbouring cubes share the diagonals of their common faces.
        static constexpr std::array<std::array<int, 3>, 6> kOrders = {
            {{1, 2, 4}, {1, 4, 2}, {2, 1, 4}, {2, 4, 1}, {4, 1, 2}, {4, 2, 1}}};
        for (const auto& o : kOrders) {
          // Each order adds one axis step at a time: {2, 4, 1} gives corners 0, 2, 6 and 7.
          m.conn.insert(m.conn.end(), {v(0), v(o[0]), v(o[0] | o[1]), v(7)});
        }
      }
  return m;
}

// Internal number (1-based) of every mesh node.
std::vector<std::int32_t> Numbers(std::int32_t n, Numbering how, Rng& rng) {
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));  // order[k] = mesh node numbered k+1
  for (std::int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  // Meshed numbering keeps the identity order and makes no draw.
  if (how == Numbering::kShuffled) Shuffle(order, rng);
  if (how == Numbering::kBlocks) {
    std::vector<std::int32_t> blocks;
    // The last block may be short: 25,000 nodes give blocks 0, 1 and 2, the last with 5,000 nodes,
    // wherever the shuffle puts it.
    for (std::int32_t b = 0; b * kBlock < n; ++b) blocks.push_back(b);
    Shuffle(blocks, rng);
    order.clear();
    for (std::int32_t b : blocks)
      for (std::int32_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) order.push_back(i);
  }
  // Inverts the order: if order[0] is 7, mesh node 7 gets number 1.
  std::vector<std::int32_t> number(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) number[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k + 1;
  return number;
}

// Borrows the open file, which the caller closes, and adds up the lengths of the formatted lines.
struct Writer {
  std::FILE* f;
  std::int64_t bytes = 0;
  // An eight-character name and four fields of 16 make 72 characters plus the newline. An empty
  // name leaves eight blanks, which marks the node cards that follow an element's first card.
  void Card(const char* name, double a, double b, double c, double d) {
    char line[96];
    const int len = std::snprintf(line, sizeof line, "%-8s%16.8E%16.8E%16.8E%16.8E\n", name, a, b, c, d);
    std::fwrite(line, 1, static_cast<std::size_t>(len), f);
    bytes += len;
  }
  // Pads or cuts the text to exactly 72 characters, the width of the other cards.
  void Text(const std::string& s) {
    char line[96];
    const int len = std::snprintf(line, sizeof line, "%-72.72s\n", s.c_str());
    std::fwrite(line, 1, static_cast<std::size_t>(len), f);
    bytes += len;
  }
};

}  // namespace

const char* ShapeName(Shape s) {
  switch (s) {
    case Shape::kQuad: return "quad";
    case Shape::kTri: return "tri";
    case Shape::kBrick: return "brick";
    case Shape::kTet: return "tet";
  }
  return "?";
}

const char* NumberingName(Numbering n) {
  switch (n) {
    case Numbering::kMeshed: return "meshed";
    case Numbering::kBlocks: return "blocks";
    case Numbering::kShuffled: return "shuffled";
  }
  return "?";
}

ModelFacts WriteModel(const ModelSpec& recipe, const std::string& path) {
  Rng rng(recipe.seed);
  const Mesh m = Build(recipe.shape, recipe.target_nodes);
  const std::int32_t n = m.nodes();
  const std::vector<std::int32_t> number = Numbers(n, recipe.numbering, rng);
  const std::int32_t ne = static_cast<std::int32_t>(m.conn.size()) / m.per;
  std::vector<std::int32_t> elements(static_cast<std::size_t>(ne));
  for (std::int32_t e = 0; e < ne; ++e) elements[static_cast<std::size_t>(e)] = e;
  // Only the order of the cards is shuffled; each element keeps its number e + 1.
  Shuffle(elements, rng);

  // The file is closed on every exit, also when an exception leaves the function.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  Writer w{file.get()};
  static constexpr double kSuperelementType[] = {5, 7, 12};
  // Level 0 takes 5, level 1 takes 7 and higher levels share 12. The level must not be negative,
  // since it indexes the table.
  w.Card("IDENT", recipe.level, kSuperelementType[std::min(recipe.level, 2)], 0, 0);
  w.Card("TEXT", 1, 0, 1, 72);
  w.Text(std::string("BENCHMARK MODEL ") + ShapeName(recipe.shape) + " " + NumberingName(recipe.numbering));

  // GNODE in internal order: external number (the mesh's own, 1-based), internal number.
  std::vector<std::int32_t> mesh_of(static_cast<std::size_t>(n) + 1);
  // The inverse of number, indexed from 1, so entry 0 stays unused.
  for (std::int32_t i = 0; i < n; ++i) mesh_of[static_cast<std::size_t>(number[static_cast<std::size_t>(i)])] = i;
  for (std::int32_t k = 1; k <= n; ++k) w.Card("GNODE", mesh_of[static_cast<std::size_t>(k)] + 1, k, 6, 123456);
  // Coordinates on a spacing of 0.1, moved by up to 0.03 so that they need all digits.
  std::uniform_real_distribution<double> jitter(-0.03, 0.03);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t i = mesh_of[static_cast<std::size_t>(k)];
    // Undoes the grid formula of Build: with nx = ny = 10, node 237 is x 7, y 3, z 2.
    const std::int32_t x = i % m.nx, y = (i / m.nx) % m.ny, z = i / (m.nx * m.ny);
    // A plane mesh keeps z at exactly zero and makes no draw for it.
    const double zc = m.nz > 1 ? 0.1 * z + jitter(rng) : 0.0;
    w.Card("GCOORD", k, 0.1 * x + jitter(rng), 0.1 * y + jitter(rng), zc);
  }
  for (std::int32_t e : elements) {
    w.Card("GELMNT1", e + 1, e + 1, m.type, 0);
    const std::int32_t* c = &m.conn[static_cast<std::size_t>(e) * static_cast<std::size_t>(m.per)];
    // Four nodes go on a card: a brick takes two, and a triangle takes one with a zero in the last
    // field.
    for (std::int32_t j = 0; j < m.per; j += 4) {
      double v[4] = {0, 0, 0, 0};
      for (std::int32_t t = 0; t < 4 && j + t < m.per; ++t) v[t] = number[static_cast<std::size_t>(c[j + t])];
      w.Card("", v[0], v[1], v[2], v[3]);
    }
  }
  w.Card("IEND", 0, 0, 0, 0);
  // Flushing here lets a failure of the last write be thrown; the result of the automatic close is
  // not looked at.
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path);
  return ModelFacts{n, ne, w.bytes};
}

}  // namespace bench
