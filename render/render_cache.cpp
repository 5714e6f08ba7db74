#include "render/render_cache.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "front/errors.hpp"
#include "front/storage.hpp"
#include "render/render_glyphs.hpp"

namespace render_cache {

namespace {

using glyph_images::Glyph_Image_Record;

struct Cache {
  std::mutex Mutex;
  // The era of storage::Release_All the handles below belong to.
  std::uint64_t Era = 0;
  std::unordered_map<glyphs::Glyph, std::unique_ptr<Glyph_Image_Record>> Images;
  std::vector<std::unique_ptr<Glyph_Image_Record>> Replaced;
};

Cache& The_Cache() {
  // Never destroyed, so that replaced images stay reachable to the end.
  static Cache* const cache = new Cache;
  return *cache;
}

bool Same(const Glyph_Image_Record& image, Real staff_height, Real horizontal_factor,
          std::int32_t oversampling) {
  return image.Staff_Height == staff_height && image.Horizontal_Factor == horizontal_factor &&
         image.Oversampling == oversampling;
}

}  // namespace

Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height, Real horizontal_factor,
                                  std::int32_t oversampling) {
  if (g == nullptr) throw errors::Index_Error("render the null glyph");
  Cache& cache = The_Cache();
  {
    const std::lock_guard<std::mutex> lock(cache.Mutex);
    const std::uint64_t era = storage::Era.load();
    if (cache.Era != era) {
      // The handles are of glyphs that are gone; their images may still be held.
      cache.Replaced.reserve(cache.Replaced.size() + cache.Images.size());
      for (auto& [glyph, image] : cache.Images) cache.Replaced.push_back(std::move(image));
      cache.Images.clear();
      cache.Era = era;
    }
    const auto found = cache.Images.find(g);
    if (found != cache.Images.end() &&
        Same(*found->second, staff_height, horizontal_factor, oversampling)) {
      return found->second.get();
    }
  }
  std::unique_ptr<Glyph_Image_Record> image =
      render_glyphs::Render(g, staff_height, horizontal_factor, oversampling);
  const std::lock_guard<std::mutex> lock(cache.Mutex);
  // Room first, so that memory running out leaves the cache as it was.
  cache.Replaced.reserve(cache.Replaced.size() + 1);
  std::unique_ptr<Glyph_Image_Record>& slot = cache.Images[g];
  if (slot != nullptr) cache.Replaced.push_back(std::move(slot));
  slot = std::move(image);
  return slot.get();
}

}  // namespace render_cache
