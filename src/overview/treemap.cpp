/*
 * Divides a rectangle among folders in proportion to their extra bytes and finds the piece under a
 * point. lay_out works from a stack of tile indexes: it takes one tile off, shrinks it with
 * inner_rect, has squarify divide the rest among the folder's parts and appends the resulting
 * tiles. The outcome is one flat vector linked by parent indexes, with a parent ahead of its
 * children; tile_at relies on that order.
 */
#include "overview/treemap.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vr::overview {
namespace {

// The worst ratio of sides in a row of areas summing to sum, from greatest to least, along a side.
double worst_ratio(double greatest, double least, double sum, double side) {
  // The row is sum / side thick and an area a takes a * side / sum of its length, so its ratio is
  // side2 * a / sum2. The greatest area is the most stretched along the side, the least (ratio
  // inverted) the most stretched across it.
  const double side2 = side * side, sum2 = sum * sum;
  return std::max(side2 * greatest / sum2, sum2 / (side2 * least));
}

}  // namespace

std::vector<Rect> squarify(std::span<const double> weights, Rect area) {
  std::vector<Rect> out(weights.size(), Rect{area.x, area.y, 0, 0});
  std::vector<std::size_t> order;
  double total = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] > 0) {
      order.push_back(i);
      total += weights[i];
    }
  }
  // Past this point total is above 0, which the division for scale needs.
  if (order.empty() || area.w <= 0 || area.h <= 0) return out;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
  const double scale = area.area() / total;
  Rect free = area;
  for (std::size_t i = 0; i < order.size();) {
    const double side = std::min(free.w, free.h);
    const double greatest = weights[order[i]] * scale;
    double sum = 0, worst = std::numeric_limits<double>::infinity();
    std::size_t end = i;
    for (; end < order.size(); ++end) {
      const double a = weights[order[end]] * scale;
      const double ratio = worst_ratio(greatest, a, sum + a, side);
      // A row takes at least one weight, so the outer loop always moves on. Weights 3, 2, 1 in an
      // area of 3 by 2: the 3 alone has ratio 1.33, with the 2 the worst would be 3.13, so the 3
      // stands alone as 1.5 by 2.
      if (end > i && ratio > worst) break;
      worst = ratio;
      sum += a;
    }
    const bool last = end == order.size();
    // The row stands along the shorter side; the last row takes what is left, so no rounding
    // leaves a sliver uncovered.
    if (free.w >= free.h) {
      const double thick = last ? free.w : sum / free.h;
      double y = free.y;
      for (std::size_t k = i; k < end; ++k) {
        const double h = k + 1 == end ? free.y + free.h - y : weights[order[k]] * scale / thick;
        out[order[k]] = Rect{free.x, y, thick, h};
        y += h;
      }
      free.x += thick;
      free.w -= thick;
    } else {
      const double thick = last ? free.h : sum / free.w;
      double x = free.x;
      for (std::size_t k = i; k < end; ++k) {
        const double w = k + 1 == end ? free.x + free.w - x : weights[order[k]] * scale / thick;
        out[order[k]] = Rect{x, free.y, w, thick};
        x += w;
      }
      free.y += thick;
      free.h -= thick;
    }
    i = end;
  }
  return out;
}

Rect inner_rect(const Rect& rect, const TreemapSpacing& spacing) {
  const double top = spacing.frame + spacing.header;
  return Rect{rect.x + spacing.frame, rect.y + top, std::max(0.0, rect.w - 2 * spacing.frame),
              std::max(0.0, rect.h - top - spacing.frame)};
}

std::vector<Tile> lay_out(const FolderTree& tree, std::uint32_t top, Rect area,
                          const TreemapSpacing& spacing) {
  std::vector<Tile> tiles;
  if (top >= tree.size() || tree.folder(top).extra_bytes <= 0 || area.w <= 0 || area.h <= 0) return tiles;
  tiles.push_back(Tile{top, area, kNone, 0, false, false});
  std::vector<std::uint32_t> open{0};
  std::vector<std::uint32_t> parts;
  std::vector<double> weights;
  while (!open.empty()) {
    const std::uint32_t t = open.back();
    open.pop_back();
    // A copy, since push_back below may move the vector's storage and leave a reference dangling.
    const Tile tile = tiles[t];
    const Folder& folder = tree.folder(tile.folder);
    const Rect inner = inner_rect(tile.rect, spacing);
    // Too small to open: the tile stays in the result as one block, with opened still false.
    if (inner.w <= 0 || inner.h <= 0 || inner.w < spacing.least_side || inner.h < spacing.least_side)
      continue;
    parts.clear();
    weights.clear();
    for (std::uint32_t c = folder.first_child; c != kNone; c = tree.folder(c).next_sibling) {
      if (tree.folder(c).extra_bytes <= 0) continue;
      parts.push_back(c);
      weights.push_back(static_cast<double>(tree.folder(c).extra_bytes));
    }
    // A folder without subfolders of copies is one block.
    if (parts.empty()) continue;
    if (folder.own_extra_bytes > 0) {
      parts.push_back(kNone);
      weights.push_back(static_cast<double>(folder.own_extra_bytes));
    }
    const std::vector<Rect> rects = squarify(weights, inner);
    tiles[t].opened = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const bool own = parts[i] == kNone;
      // The part for own copies carries its folder's number too, so a folder can occur in two
      // tiles, told apart by own_files. It has nothing inside and stays off the stack.
      tiles.push_back(Tile{own ? tile.folder : parts[i], rects[i], t, tile.level + 1, own, false});
      if (!own) open.push_back(static_cast<std::uint32_t>(tiles.size() - 1));
    }
  }
  return tiles;
}

std::optional<std::size_t> tile_at(std::span<const Tile> tiles, double x, double y) {
  // Every tile follows the tile it lies in, and tiles of one parent do not overlap: the last
  // tile under the point is the innermost.
  for (std::size_t k = tiles.size(); k-- > 0;) {
    if (tiles[k].rect.contains(x, y)) return k;
  }
  return std::nullopt;
}

}  // namespace vr::overview
