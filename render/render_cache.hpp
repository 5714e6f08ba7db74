// render_cache: each glyph's last picture, kept by the renderer.
//
// Cached_Render gives the image last rendered of the glyph when its three
// parameters equal these exactly, else a new rendering (render_glyphs::
// Render with the default split) that becomes the glyph's. The images
// belong to the cache: a replaced one stays alive until the process ends,
// as the glyphs do, since a caller may still hold it. The outline layer
// knows nothing of it; a glyph is known by its handle, within one era of
// storage::Release_All (after which every handle is new). Calls may come
// from several threads. Errors: those of the rendering, the cache
// unchanged; errors::Index_Error for the null glyph.
#pragma once

#include <cstdint>

#include "outline/glyphs.hpp"
#include "render/glyph_images.hpp"

namespace render_cache {

using real_numbers::Real;

glyph_images::Glyph_Image_Record* Cached_Render(glyphs::Glyph g, Real staff_height,
                                                Real horizontal_factor,
                                                std::int32_t oversampling);

}  // namespace render_cache
