#include "search/search_context.h"

#include "common/paths.h"
#include "common/size_text.h"
#include "search/results.h"

namespace vr::search {

std::string SearchContext::memory_detail(const std::string& path) const {
  return text(199) + "   " + size_text(memory_, size_units(texts_)) + "   " + text(200) + " " +
         vr::paths::file_name(path) + "]";
}

int SearchContext::percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

}  // namespace vr::search
