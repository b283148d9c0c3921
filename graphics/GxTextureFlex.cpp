/*
 * Holds a picture as a grid of square device tiles, kTileSize texels on a side, each a managed
 * texture with one level, so that no single texture has to be as large as the whole image.
 * CreateTexture works out the grid for a size and makes every tile. CreateFromFile decodes a file
 * into a scratch surface, builds the grid for the surface's size and copies the picture into the
 * tiles one part at a time through CopyFromSurface. PrepareFromFile and ExecuteJob split a file
 * load across a job worker: the first keeps the path and settings, and the second runs
 * CreateFromFile with them. Creation, the copy and most getters hold m_Mutex.
 */
#include "graphics/GxTextureFlex.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "graphics/GxD3DErrorText.h"
#include "graphics/GxGraphics.h"
#include "graphics/GxGraphicsTypes.h"
#include "graphics/GxImageInfo.h"
#include "platform/image/image.h"
#include "platform/image/surface_io.h"
#include "platform/render/format.h"

#include <algorithm>

GxTextureFlex::GxTextureFlex() = default;

GxTextureFlex::~GxTextureFlex() { ReleaseAll(); }

// Returns the texture to one that holds nothing: no tiles, the scratch pool and no name. The tile
// pointers are only dropped here, and m_CreateFailed keeps its value.
void GxTextureFlex::Empty() {
    m_Tiles.clear();
    m_Format = 0;
    m_Pool = kGxPoolScratch;
    m_ImageWidth = m_ImageHeight = m_CoveredWidth = m_CoveredHeight = 0;
    m_TilesAcross = m_TilesDown = m_TileWidth = m_TileHeight = 0;
    m_MipLevels = 0;
    m_Locked = false;
    m_ColorKey = 0;
    m_ObjectType = OBJTYPE_NONE;
    SetName({});
}

void GxTextureFlex::Release() {
    GxMutexScopedLock lock(m_Mutex);
    // The tiles and settings are cleared only when DropRegisteredReference returns true; otherwise
    // the texture stays as it is.
    if (DropRegisteredReference()) Empty();
}

bool GxTextureFlex::CreateTexture(const GxChar* name, u32 width, u32 height, u32 format) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    // A format of 0 takes the graphics layer's texture format.
    m_Format = format ? format : GxGraphics::GetTextureFormat();
    m_Pool = kGxPoolManaged;
    m_MipLevels = 1;
    m_ObjectType = OBJTYPE_FLEXTEXTURE;
    // The name is set before the device check, so a failed create still carries it and logs it.
    SetName(name ? GxStringView(name) : GxStringView());
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) {
        m_CreateFailed = true;
        return false;
    }
    // Logs the failure under the name as the caller spelled it, then empties the texture while
    // keeping its resolved format, and marks it failed. Every failure below returns through here,
    // which also drops any tiles already made.
    auto fail = [&](prender::result r) {
        GxWriteResourceFailure(GxLogKind::Error, u"FlexTexture", u"CreateTexture", m_SpelledName, width, height, r);
        // Tiles made before the failure go with it: a failed texture holds nothing.
        const u32 keepFormat = m_Format;
        Empty();
        m_Format = keepFormat;
        m_CreateFailed = true;
        return false;
    };
    // No image is larger than the decoders take; a larger size would only
    // ask for a huge array of tiles.
    if (width > pimage::max_side || height > pimage::max_side) return fail(prender::result::invalid_call);
    m_ImageWidth = m_CoveredWidth = width;
    m_ImageHeight = m_CoveredHeight = height;
    // Tile counts round up, so the last column and row of tiles can reach past the image. A width
    // or height of 0 gives no tiles, the loop below makes nothing, and the create still succeeds.
    m_TilesAcross = (width + kTileSize - 1) / kTileSize;
    m_TilesDown = (height + kTileSize - 1) / kTileSize;
    m_TileWidth = m_TileHeight = kTileSize;
    // Tiles are stored row by row, so the tile at column c, row r sits at r * m_TilesAcross + c.
    // CopyFromSurface uses the same index.
    m_Tiles.assign(size_t(m_TilesAcross) * m_TilesDown, nullptr);
    for (auto& tile : m_Tiles) {
        // Every tile is a full kTileSize square with one level, however little of the image it
        // covers.
        prender::result r = dev->create_texture(kTileSize, kTileSize, 1, 0, GxToDeviceFormat(m_Format),
                                                prender::pool::managed, tile);
        if (prender::failed(r)) return fail(r);
    }
    RegisterCreated();
    return true;
}

bool GxTextureFlex::CopyFromSurface(prender::surface& source) {
    GxMutexScopedLock lock(m_Mutex);
    const prender::surface_desc& d = source.desc();
    // Only colour formats can be turned into ARGB rows; for any other format nothing is copied and
    // the result is false.
    if (!prender::is_color_format(d.fmt)) return false;
    // The surface's drawing is finished before its bits and pitch are read.
    source.finish_drawing();
    // A tile's part at a time, read from the surface's rows: the picture is
    // never copied whole beside the surface and the tiles.
    for (u32 r = 0; r < m_TilesDown; ++r) {
        for (u32 c = 0; c < m_TilesAcross; ++c) {
            const u32 x0 = c * kTileSize, y0 = r * kTileSize;
            // Tiles lying wholly past the surface are skipped and keep whatever they were made
            // with. This happens when the surface is smaller than the grid.
            if (x0 >= d.width || y0 >= d.height) continue;
            pimage::image part;
            // Edge parts are cut to what the surface holds. They land in the tile's top-left
            // corner, and the rest of that tile is left as it was.
            part.width = std::min(kTileSize, d.width - x0);
            part.height = std::min(kTileSize, d.height - y0);
            part.pixels.resize(size_t(part.width) * part.height);
            const u32 bpp = prender::bytes_per_pixel(d.fmt);
            for (u32 y = 0; y < part.height; ++y)
                prender::row_to_argb(d.fmt, source.bits() + ptrdiff_t(y0 + y) * source.pitch() + ptrdiff_t(x0) * bpp,
                                     part.pixels.data() + size_t(y) * part.width, part.width);
            const auto& tile = m_Tiles[size_t(r) * m_TilesAcross + c];
            std::shared_ptr<prender::surface> level = tile ? tile->surface_level(0) : nullptr;
            prender::rect area{0, 0, s32(part.width), s32(part.height)};
            // A missing tile or level, or a failed write, stops the copy with false. Tiles already
            // written keep their new pixels.
            if (!level || prender::failed(pimage::write_image(*level, &area, part, pimage::load_filter::none, 0)))
                return false;
        }
    }
    return true;
}

bool GxTextureFlex::CreateFromFile(const GxChar* path, u32 format, u32 colorKey) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    if (!path) path = u"";
    m_ColorKey = colorKey;
    m_Format = format ? format : GxGraphics::GetTextureFormat();
    std::shared_ptr<prender::surface> surface;
    GxImageInfo info;
    // The file is decoded into a scratch surface in the resolved format, with the colour key
    // handed to the loader. The surface's size then sets the grid.
    bool ok = GxCreateScratchSurfaceFromFile(path, &surface, m_Format, &info, colorKey) && surface;
    if (ok) {
        const prender::surface_desc d = surface->desc();
        // The caller's format is passed on rather than m_Format; CreateTexture resolves a 0 in the
        // same way.
        ok = CreateTexture(path, d.width, d.height, format) && CopyFromSurface(*surface);
    }
    // A failure in the decode, the grid or the copy leaves the texture empty and marked failed.
    if (!ok) {
        ReleaseAll();
        Empty();
        m_CreateFailed = true;
        return false;
    }
    // CreateTexture's Empty set the colour key back to 0, so it is set again once the load has
    // succeeded.
    m_ColorKey = colorKey;
    return true;
}

void GxTextureFlex::PrepareFromFile(const GxChar* path, u32 format, u32 colorKey) {
    // Job state is reset before the lock is taken. The format is kept as given, even 0, and
    // CreateFromFile resolves it later.
    ResetJobState();
    GxMutexScopedLock lock(m_Mutex);
    m_CreateFailed = false;
    SetName(path ? GxStringView(path) : GxStringView());
    m_Format = format;
    m_ColorKey = colorKey;
}

GxString GxTextureFlex::GetJobName() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Name;
}

void GxTextureFlex::ExecuteJob(GxThread*, GxAsyncJobManage*) {
    GxMutexScopedLock lock(m_Mutex);
    // The path is copied out first because CreateFromFile's Empty clears the name, and the string
    // passed in has to outlive that.
    const GxString path = m_SpelledName;
    CreateFromFile(path.c_str(), m_Format, m_ColorKey);
}

u32 GxTextureFlex::GetMemorySize() {
    GxMutexScopedLock lock(m_Mutex);
    // Whole tiles are counted, so padding past the image is included. The product is taken in 64
    // bits and ClampMemorySize fits it into the u32 result.
    u64 bytes = u64(GxGetFormatBytesPerPixel(m_Format)) * m_TileWidth * m_TileHeight * m_TilesAcross * m_TilesDown;
    return ClampMemorySize(bytes);
}

std::vector<std::shared_ptr<prender::texture>> GxTextureFlex::GetTileArray() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Tiles;
}

bool GxTextureFlex::HasTexture() const {
    GxMutexScopedLock lock(m_Mutex);
    // True only for a texture of the flex type that still has a reference.
    return m_ObjectType == OBJTYPE_FLEXTEXTURE && m_RefCount > 0;
}

#define GX_FLEX_GETTER(Name, field)            \
    u32 GxTextureFlex::Name() const {          \
        GxMutexScopedLock lock(m_Mutex);       \
        return field;                          \
    }
GX_FLEX_GETTER(GetFormat, m_Format)
GX_FLEX_GETTER(GetPool, m_Pool)
GX_FLEX_GETTER(GetImageWidth, m_ImageWidth)
GX_FLEX_GETTER(GetImageHeight, m_ImageHeight)
GX_FLEX_GETTER(GetCoveredWidth, m_CoveredWidth)
GX_FLEX_GETTER(GetCoveredHeight, m_CoveredHeight)
GX_FLEX_GETTER(GetTilesAcross, m_TilesAcross)
GX_FLEX_GETTER(GetTilesDown, m_TilesDown)
GX_FLEX_GETTER(GetTileWidth, m_TileWidth)
GX_FLEX_GETTER(GetTileHeight, m_TileHeight)
#undef GX_FLEX_GETTER

bool GxTextureFlex::IsLocked() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Locked;
}

// These three read their fields without taking m_Mutex.
u32 GxTextureFlex::GetMipLevels() const { return m_MipLevels; }
u32 GxTextureFlex::GetColorKey() const { return m_ColorKey; }
bool GxTextureFlex::HasName() const { return !m_Name.empty(); }
