// The peer of the whole-run benchmark: what a user might write instead of the optimiser.
// Reads the element cards of an interface file with getline and strtof, builds a Boost
// Graph adjacency list of the nodes that share an element, orders it with Boost's King
// ordering and writes the old and new number of every node. The time of the ordering
// alone goes to standard error.
//   peer_king INPUT.FEM OUTPUT
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/king_ordering.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::int32_t NodesOf(std::int32_t type) {
  switch (type) {
    case 21: return 8;
    case 24: case 33: return 4;
    case 25: return 3;
    default: return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: peer_king INPUT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "peer_king: cannot read %s\n", argv[1]);
    return 1;
  }
  using Edge = std::pair<std::int32_t, std::int32_t>;
  std::vector<Edge> edges;
  std::vector<std::int32_t> element;
  std::int32_t nodes = 0, want = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 8) continue;
    const bool continuation = line.compare(0, 8, "        ") == 0;
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && 8 + 16 * i < static_cast<int>(line.size()); ++i) {
      v[i] = std::strtof(line.c_str() + 8 + 16 * i, nullptr);
    }
    if (!continuation) {
      want = 0;
      if (line.compare(0, 8, "GNODE   ") == 0) {
        nodes = std::max(nodes, static_cast<std::int32_t>(v[1]));
      } else if (line.compare(0, 8, "GELMNT1 ") == 0) {
        want = NodesOf(static_cast<std::int32_t>(v[2]));
        element.clear();
      }
      continue;
    }
    for (int i = 0; i < 4 && static_cast<std::int32_t>(element.size()) < want; ++i) {
      element.push_back(static_cast<std::int32_t>(v[i]) - 1);
    }
    if (want > 0 && static_cast<std::int32_t>(element.size()) == want) {
      for (std::size_t a = 0; a < element.size(); ++a)
        for (std::size_t b = a + 1; b < element.size(); ++b)
          if (element[a] != element[b])
            edges.emplace_back(std::min(element[a], element[b]), std::max(element[a], element[b]));
      want = 0;
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  const Graph g(edges.begin(), edges.end(), static_cast<std::size_t>(nodes));
  std::vector<std::size_t> inverse(static_cast<std::size_t>(nodes));
  const auto t0 = std::chrono::steady_clock::now();
  boost::king_ordering(g, inverse.rbegin());
  std::fprintf(stderr, "king ordering %.1f ms\n",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  std::vector<std::int32_t> renumbered(static_cast<std::size_t>(nodes));
  for (std::size_t k = 0; k < inverse.size(); ++k) renumbered[inverse[k]] = static_cast<std::int32_t>(k) + 1;

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "peer_king: cannot write %s\n", argv[2]);
    return 1;
  }
  for (std::int32_t i = 0; i < nodes; ++i) std::fprintf(out, "%12d%18d\n", i + 1, renumbered[static_cast<std::size_t>(i)]);
  return std::fclose(out) == 0 ? 0 : 1;
}
