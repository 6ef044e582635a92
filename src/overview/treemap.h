#pragma once
// The treemap of where the copies are: each folder a rectangle whose area is what its extra
// copies take, nested by folder and laid out squarified (rows of rectangles as near to squares as
// the weights allow). Standard C++ only: the window draws the tiles.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "overview/folder_tree.h"

namespace vr::overview {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  double area() const { return w * h; }
  bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Rectangles that fill area, one per weight (in the order given), each of the area's size times
// its share of the weights, laid out squarified: the weights from the greatest, in rows along the
// shorter side, a row closed where one more would make its worst ratio of sides worse. Weights
// of 0 or less get an empty rectangle.
std::vector<Rect> squarify(std::span<const double> weights, Rect area);

struct Tile {
  std::uint32_t folder = kNone;
  Rect rect;
  std::uint32_t parent = kNone;  // the tile it lies in
  std::uint32_t level = 0;       // 0 for the folder laid out
  bool own_files = false;        // the part of its folder's tile for the copies in the folder itself
  bool opened = false;           // its subfolders are laid out inside it
};

// The room a tile keeps for itself: a frame on every side and a header strip (its label) at the
// top; a tile is opened only where what is left inside is at least least_side each way.
struct TreemapSpacing {
  double frame = 0;
  double header = 0;
  double least_side = 0;
};

// Where a tile's subfolders lie: the tile less its frame and header.
Rect inner_rect(const Rect& rect, const TreemapSpacing& spacing);

// The tiles of the folder and its subfolders that hold extra copies, each parent before its
// subfolders: the folder fills area; inside an opened tile its subfolders and its own copies
// share the inner rectangle by their extra bytes.
std::vector<Tile> lay_out(const FolderTree& tree, std::uint32_t top, Rect area,
                          const TreemapSpacing& spacing);

// The innermost tile under the point; none outside every tile.
std::optional<std::size_t> tile_at(std::span<const Tile> tiles, double x, double y);

}  // namespace vr::overview
