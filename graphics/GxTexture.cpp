/*
 * Wraps a device texture and the CPU-side copies used to fill, read and edit it. Each Create call
 * first releases and empties the object, sizes it to powers of two with SizeFor and makes the
 * texture; Finish then takes the device's actual level-0 description and registers the object. A
 * default-pool texture, such as a render target, may keep a system-memory twin in
 * m_pMemoryTexture. Reads in GetDC, LockRect, SaveToFile and GetPixel go through ReadableTexture,
 * which copies render-target pixels into that twin, and writes to the twin reach the device
 * texture through UpdateTexture. m_Locked is shared by LockRect and GetDC so only one of them
 * holds level 0 at a time, and OnLost and OnReset drop and rebuild default-pool textures around a
 * device reset.
 */
#include "graphics/GxTexture.h"

#include "base/GxFColor.h"
#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "graphics/GxD3DErrorText.h"
#include "graphics/GxD3DResourceManage.h"
#include "graphics/GxGraphics.h"
#include "graphics/GxGraphicsTypes.h"
#include "graphics/GxImageInfo.h"
#include "graphics/GxPNG.h"
#include "graphics/GxSurfaceDC.h"
#include "io/GxFileSystem.h"
#include "platform/image/image.h"
#include "platform/image/surface_io.h"
#include "platform/render/format.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Converters handed to CopyLoop: WidenA4R4G4B4 turns a 16-bit pixel into 32-bit ARGB, and Same
// passes the value through for copies within one depth.
u32 WidenA4R4G4B4(u32 v) { return prender::a4r4g4b4_argb(v); }
u32 Same(u32 v) { return v; }


} // namespace

GxTexture::GxTexture() = default;

GxTexture::~GxTexture() { ReleaseAll(); }

// m_CreateFailed is not touched here, so callers set it after emptying. m_Pool falls back to
// scratch, which GetMemorySize counts as zero bytes, and m_Stretch goes back to true.
void GxTexture::Empty() {
    m_pTexture.reset();
    m_pMemoryTexture.reset();
    m_LockedTexture.reset();
    m_DC.reset();
    m_Format = 0;
    m_Pool = kGxPoolScratch;
    m_Width = m_Height = m_ImageWidth = m_ImageHeight = 0;
    m_MipLevels = 0;
    m_Locked = false;
    m_ColorKey = 0;
    m_Stretch = true;
    m_ObjectType = OBJTYPE_NONE;
    SetName({});
}

void GxTexture::Release() {
    GxMutexScopedLock lock(m_Mutex);
    if (DropRegisteredReference()) Empty();
}

// Keeps the picture's own size and rounds each side up to a power of two for the texture, then
// squares it when the device needs square textures. Example: 300x100 becomes 512x128, or 512x512
// when square textures are required.
void GxTexture::SizeFor(u32 width, u32 height) {
    m_ImageWidth = width;
    m_ImageHeight = height;
    m_Width = GxRoundUpPowerOfTwo(width);
    m_Height = GxRoundUpPowerOfTwo(height);
    if (GxGraphics::IsSquareTextureRequired()) m_Width = m_Height = std::max(m_Width, m_Height);
}

// The device may give a texture a different size, format or pool from the one asked for, so level
// 0's description replaces the requested values. If the description cannot be read, the requested
// values stay.
void GxTexture::TakeLevelDescription() {
    prender::surface_desc d;
    if (prender::failed(m_pTexture->level_desc(0, d))) return;
    m_Width = d.width;
    m_Height = d.height;
    m_Format = u32(d.fmt);
    m_Pool = u32(d.where);
}

bool GxTexture::Finish() {
    TakeLevelDescription();
    RegisterCreated();
    return true;
}

// Logs under m_SpelledName with the current size; reason carries the decoder's message when there
// is one.
void GxTexture::LogFailure(GxLogKind log, const GxChar* what, prender::result r, GxStringView reason) const {
    GxWriteResourceFailure(log, u"Texture", what, m_SpelledName, m_Width, m_Height, r, reason);
}

// Shared start of the Create calls: resets the object and stores size, format, pool, type and mip
// count. Returns the device, or null with m_CreateFailed set when there is none. It takes no lock
// itself; callers take m_Mutex first.
prender::device* GxTexture::BeginCreate(const GxChar* name, u32 width, u32 height, u32 format, u32 pool,
                                        u32 objectType, u32 mipLevels) {
    ReleaseAll();
    Empty();
    SizeFor(width, height);
    m_Format = format;
    m_Pool = pool;
    m_ObjectType = objectType;
    m_MipLevels = mipLevels;
    SetName(name ? GxStringView(name) : GxStringView());
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) m_CreateFailed = true;
    return dev;
}

// A format of 0 picks GxGraphics' texture format. Managed textures are skipped by OnLost and
// OnReset, so they stay across a device reset.
bool GxTexture::CreateManaged(const GxChar* name, u32 width, u32 height, u32 format, u32 objectType, u32 mipLevels,
                              const GxChar* what) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = BeginCreate(name, width, height, format ? format : GxGraphics::GetTextureFormat(),
                                       kGxPoolManaged, objectType, mipLevels);
    if (!dev) return false;
    prender::result r = dev->create_texture(m_Width, m_Height, mipLevels, 0, GxToDeviceFormat(m_Format),
                                            prender::pool::managed, m_pTexture);
    if (prender::failed(r)) {
        LogFailure(GxLogKind::Error, what, r);
        m_CreateFailed = true;
        return false;
    }
    return Finish();
}

bool GxTexture::CreateTexture(const GxChar* name, u32 width, u32 height, u32 format, u32 mipLevels) {
    return CreateManaged(name, width, height, format, OBJTYPE_TEXTURE, mipLevels, u"CreateTexture");
}

// A managed texture with a single level, tagged OBJTYPE_BUFFEREDTEXTURE.
bool GxTexture::CreateBufferedTexture(const GxChar* name, u32 width, u32 height, u32 format) {
    return CreateManaged(name, width, height, format, OBJTYPE_BUFFEREDTEXTURE, 1, u"CreateBufferedTexture");
}

// Makes a one-level system-memory twin first and the default-pool render target second, both in
// the same format. ReadableTexture copies the target's pixels into the twin, and ReleaseDC,
// FillRect and ScrollVertical write there before UpdateTexture.
bool GxTexture::CreateRenderTarget(const GxChar* name, u32 width, u32 height, u32 format) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = BeginCreate(name, width, height, format ? format : GxGraphics::GetRenderTargetFormat(),
                                       kGxPoolDefault, OBJTYPE_RENDERTARGET, 1);
    if (!dev) return false;
    const prender::format f = GxToDeviceFormat(m_Format);
    prender::result r = dev->create_texture(m_Width, m_Height, 1, 0, f, prender::pool::system_memory, m_pMemoryTexture);
    if (prender::failed(r)) {
        GxWriteErrorLog(u"Error/Texture CreateRenderTarget Failed(Type:MemoryTexture Name:\"%s\" Size:%d,%d %s)\n",
                        m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(r)));
        m_CreateFailed = true;
        return false;
    }
    r = dev->create_texture(m_Width, m_Height, 1, prender::usage_render_target, f, prender::pool::default_pool,
                            m_pTexture);
    if (prender::failed(r)) {
        GxWriteErrorLog(u"Error/Texture CreateRenderTarget Failed(Type:Texture Name:\"%s\" Size:%d,%d %s)\n",
                        m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(r)));
        // The twin made first goes too: a failed texture holds nothing.
        m_pMemoryTexture.reset();
        m_CreateFailed = true;
        return false;
    }
    return Finish();
}

// Reads from the path held in m_SpelledName, so the name must be set first. The header is checked
// before the file is loaded. If the file itself can't be read, null bytes reach LoadImageBytes,
// which logs the failure as invalid data.
bool GxTexture::LoadFile(const GxChar* what) {
    const GxString path = m_SpelledName;
    GxImageInfo info;
    if (!GxGraphics::GetDevice() || !GxGetImageInfoFromFile(path.c_str(), &info)) {
        m_CreateFailed = true;
        return false;
    }
    GxBinBuffer bytes;
    const bool read = GxLoadPictureFile(&bytes, path.c_str());
    // bytes is passed as owned so its memory is freed as soon as decoding ends, before any scaling
    // or mip building.
    return LoadImageBytes(read ? bytes.GetData() : nullptr, read ? bytes.GetSize() : 0, info, what, &bytes);
}

bool GxTexture::LoadImageBytes(const u8* data, u32 size, const GxImageInfo& info, const GxChar* what,
                               GxBinBuffer* owned) {
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) {
        m_CreateFailed = true;
        return false;
    }
    // The header size is a first estimate; the decoder's callback calls SizeFor again with the
    // size it actually decodes.
    SizeFor(info.m_Width, info.m_Height);
    // A picture the texture holds unscaled is decoded straight into its top
    // level, made once the decoder has checked the header: no other copy of
    // it is ever made. One that is scaled is decoded whole first and
    // resampled into the texture row by row. Either way the texture and at
    // most one decoded copy are alive at once.
    pimage::image whole;
    pimage::image_sink collect(whole);
    std::optional<pimage::surface_writer> writer;
    bool scale = false;
    prender::result r = prender::result::ok;
    // make builds the texture from the current m_Width, m_Height, format, pool and mip count, so
    // it must run after SizeFor in the callback.
    auto make = [&] {
        return dev->create_texture(m_Width, m_Height, m_MipLevels, 0, GxToDeviceFormat(m_Format),
                                   GxToDevicePool(m_Pool), m_pTexture);
    };
    // Called by the decoder once it knows the picture's size. With m_Stretch off the picture is
    // never scaled. Example: with stretch on, a 300x200 picture gets a 512x256 texture and is
    // collected whole for resampling, while a 256x128 picture is written straight into level 0. If
    // make fails, r keeps the device's error, so the failure counts as the device's and not the
    // data's.
    pimage::chosen_sink sink([&](u32 width, u32 height) -> pimage::pixel_sink* {
        SizeFor(width, height);
        scale = m_Stretch && (m_Width != m_ImageWidth || m_Height != m_ImageHeight);
        if (scale) return &collect;
        if (prender::failed(r = make())) return nullptr;
        return &writer.emplace(*m_pTexture->surface_level(0), m_ColorKey);
    });
    // Drops any texture from an earlier load, as in ReloadFromFile, before a new one is made.
    m_pTexture.reset();
    std::string why;
    // Null data counts as refused data; the largest texture size is passed to the decoder as its
    // size limit.
    const bool decoded = data && pimage::decode(data, size, sink, GxLargestTextureSize(), &why);
    if (owned) owned->Free();
    // The data at fault, not the device: the decoder's reason says where.
    const bool dataRefused = !decoded && prender::succeeded(r);
    if (dataRefused) r = prender::result(kGxResultInvalidData);
    // Only the scaled path makes the texture here. whole is released right after the
    // triangle-filter resample, so its memory is not held while mip levels are built.
    if (prender::succeeded(r) && scale) {
        r = make();
        if (prender::succeeded(r))
            r = pimage::write_image(*m_pTexture->surface_level(0), nullptr, whole, pimage::load_filter::triangle,
                                    m_ColorKey);
        whole = pimage::image{};
    }
    // Lower mip levels are built from level 0 on both paths.
    if (prender::succeeded(r)) r = pimage::fill_mip_levels(*m_pTexture);
    // On any failure the texture is dropped and m_CreateFailed is set; the decoder's message is
    // logged only when the data was refused.
    if (prender::failed(r)) {
        LogFailure(GxLogKind::Error, what, r, dataRefused ? GxFromUtf8(why) : GxString());
        m_pTexture.reset();
        m_CreateFailed = true;
        return false;
    }
    return true;
}

// Resets the object and stores the load options without touching the device, so each caller checks
// the device itself. A format of 0 picks GxGraphics' texture format.
void GxTexture::BeginLoad(GxStringView name, u32 format, u32 mipLevels, u32 colorKey, bool stretch) {
    ReleaseAll();
    Empty();
    m_Format = format ? format : GxGraphics::GetTextureFormat();
    m_Pool = kGxPoolManaged;
    m_ObjectType = OBJTYPE_TEXTURE;
    m_MipLevels = mipLevels;
    m_Stretch = stretch;
    m_ColorKey = colorKey;
    SetName(name);
}

bool GxTexture::CreateFromFile(const GxChar* path, u32 format, u32 mipLevels, u32 colorKey, bool stretch) {
    GxMutexScopedLock lock(m_Mutex);
    if (!path) path = u"";
    BeginLoad(path, format, mipLevels, colorKey, stretch);
    // Finish runs only after a successful load, so a failed load is never registered.
    return LoadFile(u"CreateFromFile") && Finish();
}

// The resource's bytes are used in place and not owned, so nothing is freed after decoding.
bool GxTexture::CreateFromResource(const GxChar* name, psys::module_handle module, const psys::resource* resource,
                                   u32 format, u32 mipLevels, u32 colorKey, bool stretch) {
    GxMutexScopedLock lock(m_Mutex);
    BeginLoad(name ? GxStringView(name) : GxStringView(), format, mipLevels, colorKey, stretch);
    if (!GxGraphics::GetDevice()) {
        m_CreateFailed = true;
        return false;
    }
    if (!resource) {
        GxWriteErrorLog(u"Error/Texture CreateFromResource Failed(Resource pointer is null)\n");
        m_CreateFailed = true;
        return false;
    }
    const u8* data = psys::load_resource(module, resource);
    const u32 size = psys::sizeof_resource(module, resource);
    GxImageInfo info;
    if (!GxGetImageInfoFromMemory(data, size, &info)) {
        m_CreateFailed = true;
        return false;
    }
    return LoadImageBytes(data, size, info, u"CreateFromResource", nullptr) && Finish();
}

bool GxTexture::CreateFromFileInMemory(const GxChar* name, const u8* data, u32 size, u32 format, u32 mipLevels,
                                       u32 colorKey, bool stretch) {
    GxMutexScopedLock lock(m_Mutex);
    BeginLoad(name ? GxStringView(name) : GxStringView(), format, mipLevels, colorKey, stretch);
    GxImageInfo info;
    if (!GxGraphics::GetDevice() || !GxGetImageInfoFromMemory(data, size, &info)) {
        m_CreateFailed = true;
        return false;
    }
    return LoadImageBytes(data, size, info, u"CreateFromFileInMemory", nullptr) && Finish();
}

// Refused while a context is already out or the texture is locked. The context is filled from
// level 0 of the readable texture, so a render target's current pixels are copied into the twin
// first.
bool GxTexture::GetDC(pglyph::drawing_context** out) {
    GxMutexScopedLock lock(m_Mutex);
    if (!out) return false;
    *out = nullptr;
    if (m_DC || m_Locked || !GxGraphics::GetDevice()) return false;
    const std::shared_ptr<prender::texture>& tex = ReadableTexture();
    std::shared_ptr<prender::surface> level = tex ? tex->surface_level(0) : nullptr;
    if (!level || !(m_DC = GxReadSurfaceToDC(*level))) return false;
    // The surface is taken while the context is out, as a lock takes it.
    m_Locked = true;
    *out = m_DC.get();
    return true;
}

// Any context other than the one handed out is ignored. The drawing is written back into the twin
// for a default-pool texture, or into the texture itself otherwise. UpdateTexture then pushes the
// twin to the device texture; without a twin it does nothing.
void GxTexture::ReleaseDC(pglyph::drawing_context* dc) {
    GxMutexScopedLock lock(m_Mutex);
    if (!dc || dc != m_DC.get()) return;
    const std::shared_ptr<prender::texture>& tex = m_Pool == kGxPoolDefault ? m_pMemoryTexture : m_pTexture;
    if (std::shared_ptr<prender::surface> level = tex ? tex->surface_level(0) : nullptr)
        GxWriteDCToSurface(*m_DC, *level);
    m_DC.reset();
    m_Locked = false;
    UpdateTexture();
}

// Loads again from the stored name and options without emptying the object, so it stays
// registered. The new level-0 description and memory size are then passed on to the resource
// manager. m_CreateFailed is cleared first so a failed texture can be retried.
bool GxTexture::ReloadFromFile() {
    GxMutexScopedLock lock(m_Mutex);
    ResetJobState();
    m_CreateFailed = false;
    if (!LoadFile(u"ReloadFromFile")) return false;
    TakeLevelDescription();
    GxD3DResourceManage::GetInstance().UpdateMemorySize(this);
    return true;
}

// Decodes every file into 4-byte pixels with alpha in the fourth byte and composites each later
// file over the first, in list order. The result goes into a new managed texture sized from the
// first picture. An overlay that fails to decode is logged and skipped, but a failed first file
// fails the call.
bool GxTexture::CreateFromFileMultiBlend(const GxChar* name, const std::vector<GxString>& files, u32 format,
                                         u32 mipLevels) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    if (!GxGraphics::GetDevice() || files.empty()) {
        m_CreateFailed = true;
        return false;
    }
    // Checks the PNG header against the largest texture size, so an oversized file is refused
    // before its pixels are decoded. The file bytes are freed when the lambda returns; the caller
    // owns the decoded pixels and frees them with GxFreeDecodedPNG.
    auto decode = [](const GxString& file, u32& w, u32& h) -> u8* {
        GxBinBuffer bytes;
        w = h = 0;
        if (!GxLoadPictureFile(&bytes, file.c_str())) return nullptr;
        // A picture no texture can hold is refused from its header.
        pimage::image_info header;
        if (!pimage::probe_png_header(bytes.GetData(), bytes.GetSize(), header) ||
            !pimage::size_acceptable(header.width, header.height, GxLargestTextureSize()))
            return nullptr;
        return GxDecodePNG(bytes.GetData(), bytes.GetSize(), &w, &h);
    };
    GxImageInfo info;
    if (!GxGetImageInfoFromFile(files[0].c_str(), &info)) {
        m_CreateFailed = true;
        return false;
    }
    u32 baseW = 0, baseH = 0;
    u8* base = decode(files[0], baseW, baseH);
    if (!base) {
        GxWriteErrorLog(u"Error/Texture CreateFromFileMultiBlend Failed(Name:\"%s\")\n", files[0]);
        m_CreateFailed = true;
        return false;
    }
    for (size_t i = 1; i < files.size(); ++i) {
        u32 w = 0, h = 0;
        u8* over = decode(files[i], w, h);
        if (!over) {
            GxWriteErrorLog(u"Error/Texture CreateFromFileMultiBlend Failed(Name:\"%s\")\n", files[i]);
            continue;
        }
        // Only the overlap of the two pictures is blended. Each row is stepped with its own
        // picture's width, so the sizes may differ.
        const u32 cw = std::min(w, baseW), ch = std::min(h, baseH);
        for (u32 y = 0; y < ch; ++y) {
            u8* b = base + (size_t(y) * baseW) * 4;
            const u8* o = over + (size_t(y) * w) * 4;
            for (u32 x = 0; x < cw; ++x, b += 4, o += 4) {
                // Source-over compositing scaled by 255 squared: d is 255(ab + ao) - ab*ao, which
                // is 255 times the resulting alpha. Example: ab = 255 and ao = 128 give d = 65025,
                // so alpha stays 255 and each colour becomes (127 base + 128 overlay) / 255.
                const u32 ab = b[3], ao = o[3];
                const u32 d = (255 - ab) * ao + (255 - ao) * ab + ao * ab;
                // Both alphas are zero: the pixel becomes transparent black, which also avoids
                // dividing by zero.
                if (d == 0) {
                    b[0] = b[1] = b[2] = b[3] = 0;
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    b[c] = u8(((255 - ao) * b[c] * ab + (255 - ab) * o[c] * ao + o[c] * ao * ab) / d);
                b[3] = u8(d / 255);
            }
        }
        GxFreeDecodedPNG(over);
    }
    // The picture becomes a texture of its own name.
    const GxString textureName = name ? GxString(name) : GxString();
    // CreateTexture takes m_Mutex again, resets the object and rounds the size up to powers of
    // two, so the texture may be larger than the picture.
    if (!CreateTexture(textureName.c_str(), baseW, baseH, format, mipLevels)) {
        GxFreeDecodedPNG(base);
        m_CreateFailed = true;
        return false;
    }
    prender::locked_rect lr;
    // Rows are copied into level 0 at the locked pitch. A8R8G8B8 takes the bytes as they are,
    // A4R4G4B4 converts each pixel to 16 bits, and any other format writes nothing.
    if (prender::succeeded(m_pTexture->lock_rect(0, nullptr, lr, 0))) {
        const u32 cw = std::min(baseW, m_Width), ch = std::min(baseH, m_Height);
        auto* dst = static_cast<u8*>(lr.bits);
        for (u32 y = 0; y < ch; ++y) {
            const u8* src = base + size_t(y) * baseW * 4;
            u8* row = dst + ptrdiff_t(y) * lr.pitch;
            if (m_Format == kGxFmtA8R8G8B8) {
                std::memcpy(row, src, size_t(cw) * 4);
            } else if (m_Format == kGxFmtA4R4G4B4) {
                for (u32 x = 0; x < cw; ++x) {
                    u32 argb;
                    std::memcpy(&argb, src + size_t(x) * 4, 4);
                    const u16 v = u16(GxColorToA4R4G4B4(argb));
                    std::memcpy(row + size_t(x) * 2, &v, 2);
                }
            }
        }
        m_pTexture->unlock_rect(0);
    }
    GxFreeDecodedPNG(base);
    return true;
}

// For a default-pool texture, the render target's pixels are first copied into the twin and the
// twin is returned; for other pools the texture itself is returned. TransferRenderTargetToMemory
// does nothing for objects that are not render targets.
const std::shared_ptr<prender::texture>& GxTexture::ReadableTexture() {
    TransferRenderTargetToMemory();
    return m_Pool == kGxPoolDefault ? m_pMemoryTexture : m_pTexture;
}

// A null area locks all of level 0; a null texture gives false.
bool GxTexture::LockLevel0(const std::shared_ptr<prender::texture>& tex, const prender::rect* area,
                           prender::locked_rect& out, bool readOnly) {
    return tex && prender::succeeded(tex->lock_rect(0, area, out, readOnly ? prender::lock_read_only : 0));
}

// Locks level 0 of the readable texture, so for a render target the twin is locked with fresh
// pixels and changes reach the device only through UpdateTexture. The reported width and height
// are the rectangle's own, or the whole texture's for null. m_LockedTexture remembers which
// texture was locked so UnlockRect unlocks that one.
bool GxTexture::LockRect(const GxRect* rect, void** bits, u32* pitch, u32* width, u32* height, u32* format,
                         bool readOnly) {
    GxMutexScopedLock lock(m_Mutex);
    if (!m_pTexture || !GxGraphics::GetDevice()) return false;
    // A lock is refused with a warning while another lock or a drawing context is out.
    if (m_Locked) {
        GxWriteWarningLog(u"Error/Texture LockRect Failed(Name:\"%s\" Size:%d,%d Texture Already Locked)\n",
                          m_SpelledName, m_Width, m_Height);
        return false;
    }
    std::shared_ptr<prender::texture> target = ReadableTexture();
    prender::rect area;
    if (rect) area = GxToDeviceRect(*rect);
    prender::locked_rect lr;
    prender::result r = target ? target->lock_rect(0, rect ? &area : nullptr, lr, readOnly ? prender::lock_read_only : 0)
                               : prender::result::invalid_call;
    if (prender::failed(r)) {
        LogFailure(GxLogKind::Warning, u"LockRect", r);
        return false;
    }
    m_Locked = true;
    m_LockedTexture = target;
    if (bits) *bits = lr.bits;
    if (pitch) *pitch = u32(lr.pitch);
    if (format) *format = m_Format;
    if (width) *width = rect ? u32(rect->right - rect->left) : m_Width;
    if (height) *height = rect ? u32(rect->bottom - rect->top) : m_Height;
    return true;
}

bool GxTexture::UnlockRect() {
    GxMutexScopedLock lock(m_Mutex);
    // Fails unless a LockRect is out. GetDC sets m_Locked but leaves m_LockedTexture empty, so a
    // context can only be given back through ReleaseDC.
    if (!m_Locked || !m_pTexture || !m_LockedTexture || !GxGraphics::GetDevice()) return false;
    m_LockedTexture->unlock_rect(0);
    m_LockedTexture.reset();
    m_Locked = false;
    return true;
}

bool GxTexture::Fill(u32 argb) { return FillRect(nullptr, argb); }

// Clamps the rectangle to the texture first. Example: {-10, 5, 40, 300} on a 32x256 texture fills
// {0, 5, 32, 256}. The fill goes through LockRect and UnlockRect, then UpdateTexture so a change
// made in a twin reaches the device texture.
bool GxTexture::FillRect(const GxRect* rect, u32 argb) {
    GxMutexScopedLock lock(m_Mutex);
    if (!m_pTexture || !GxGraphics::GetDevice()) return false;
    GxRect area{0, 0, s32(m_Width), s32(m_Height)};
    if (rect) {
        area.left = std::clamp(rect->left, 0, s32(m_Width));
        area.right = std::clamp(rect->right, 0, s32(m_Width));
        area.top = std::clamp(rect->top, 0, s32(m_Height));
        area.bottom = std::clamp(rect->bottom, 0, s32(m_Height));
        // Nothing of the rectangle lies on the texture: nothing to fill.
        if (area.left >= area.right || area.top >= area.bottom) return true;
    }
    void* bits = nullptr;
    u32 pitch = 0, w = 0, h = 0, format = 0;
    if (!LockRect(&area, &bits, &pitch, &w, &h, &format, false)) return false;
    prender::locked_rect lr;
    lr.bits = bits;
    lr.pitch = s32(pitch);
    bool ok = GxFillLockedArea(format, lr, w, h, argb);
    UnlockRect();
    UpdateTexture();
    return ok;
}

bool GxTexture::FillRectMapped(const GxRect* rect, u32 argb) {
    // A null rectangle fills the whole texture.
    if (!rect) return FillRect(nullptr, argb);
    GxMutexScopedLock lock(m_Mutex);
    GxRect mapped{s32(ToU(f32(rect->left)) * f32(m_Width)), s32(ToV(f32(rect->top)) * f32(m_Height)),
                  s32(ToU(f32(rect->right)) * f32(m_Width)), s32(ToV(f32(rect->bottom)) * f32(m_Height))};
    return FillRect(&mapped, argb);
}

// A positive row count moves the picture down and a negative one moves it up; the rows left behind
// are filled with argb. Only 32- and 16-bit formats are moved, and other formats return false
// after unlocking.
bool GxTexture::ScrollVertical(s32 rows, u32 argb) {
    GxMutexScopedLock lock(m_Mutex);
    if (!m_pTexture || !GxGraphics::GetDevice()) return false;
    void* bits = nullptr;
    u32 pitch = 0, w = 0, h = 0, format = 0;
    if (!LockRect(nullptr, &bits, &pitch, &w, &h, &format, false)) return false;
    // Moving by the whole height or more leaves nothing of the old picture.
    const s64 n = std::clamp<s64>(rows, -s64(h), s64(h));
    auto* base = static_cast<u8*>(bits);
    const u32 bpp = GxIs32BitColorFormat(format) ? 4 : GxIs16BitColorFormat(format) ? 2 : 0;
    bool ok = bpp != 0;
    // Example: h = 10 and rows = 3 give moved = 7. Rows 6 down to 0 go to 9 down to 3, bottom
    // first so no row is overwritten before it is read, then rows 0 to 2 are filled. For rows =
    // -3, rows 3 to 9 go up to 0 to 6, top first, and rows 7 to 9 are filled.
    if (ok && n != 0) {
        const size_t rowBytes = size_t(w) * bpp;
        const u32 moved = h - u32(n > 0 ? n : -n);
        if (n > 0) {
            for (u32 y = moved; y-- > 0;)
                std::memmove(base + ptrdiff_t(y + u32(n)) * pitch, base + ptrdiff_t(y) * pitch, rowBytes);
        } else {
            for (u32 y = 0; y < moved; ++y)
                std::memmove(base + ptrdiff_t(y) * pitch, base + ptrdiff_t(y + u32(-n)) * pitch, rowBytes);
        }
        prender::locked_rect lr;
        lr.pitch = s32(pitch);
        lr.bits = n > 0 ? base : base + ptrdiff_t(moved) * pitch;
        GxFillLockedArea(format, lr, w, u32(n > 0 ? n : -n), argb);
    }
    UnlockRect();
    UpdateTexture();
    return ok;
}

// Copies and scales level 0 of the source onto this texture's level 0 with the device's stretch. A
// null rectangle means the whole surface, and filter is passed on as a device filter value.
bool GxTexture::StretchRect(const GxRect* dstRect, GxTexture* source, const GxRect* srcRect, u32 filter) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev || !source || !m_pTexture) return false;
    std::shared_ptr<prender::surface> src;
    source->GetSurface(&src);
    if (!src) return false;
    prender::rect s, d;
    if (srcRect) s = GxToDeviceRect(*srcRect);
    if (dstRect) d = GxToDeviceRect(*dstRect);
    return prender::succeeded(dev->stretch_rect(*src, srcRect ? &s : nullptr, *m_pTexture->surface_level(0),
                                                dstRect ? &d : nullptr, prender::filter(filter)));
}

void GxTexture::GetSurface(std::shared_ptr<prender::surface>* out) {
    GxMutexScopedLock lock(m_Mutex);
    if (out) *out = m_pTexture ? m_pTexture->surface_level(0) : nullptr;
}

// Returns the twin's level 0 when there is a twin, otherwise the texture's own level 0 only for a
// managed texture, and null in any other case.
void GxTexture::GetMemorySurface(std::shared_ptr<prender::surface>* out) {
    GxMutexScopedLock lock(m_Mutex);
    if (!out) return;
    if (m_pMemoryTexture)
        *out = m_pMemoryTexture->surface_level(0);
    else
        *out = m_pTexture && m_Pool == kGxPoolManaged ? m_pTexture->surface_level(0) : nullptr;
}

void GxTexture::GetTextureRef(std::shared_ptr<prender::texture>* out) {
    GxMutexScopedLock lock(m_Mutex);
    if (out) *out = m_pTexture;
}

void GxTexture::GetMemoryTextureRef(std::shared_ptr<prender::texture>* out) {
    GxMutexScopedLock lock(m_Mutex);
    if (!out) return;
    if (m_pMemoryTexture)
        *out = m_pMemoryTexture;
    else
        *out = m_Pool == kGxPoolManaged ? m_pTexture : nullptr;
}

// Copies the render target's current pixels into the system-memory twin. It returns false without
// a twin or a device, and for objects that are not render targets. Each failed step is logged as a
// warning.
bool GxTexture::TransferRenderTargetToMemory() {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (m_ObjectType != OBJTYPE_RENDERTARGET || !m_pTexture || !m_pMemoryTexture || !dev) return false;
    auto target = m_pTexture->surface_level(0);
    if (!target) {
        GxWriteWarningLog(
            u"Error/Texture TransferRenderTargetToMemory GetSurfaceLevel Failed(Type:m_pTexture Name:\"%s\" Size:%d,%d %s)\n",
            m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(prender::result::invalid_call)));
        return false;
    }
    auto memory = m_pMemoryTexture->surface_level(0);
    if (!memory) {
        GxWriteWarningLog(
            u"Error/Texture TransferRenderTargetToMemory GetSurfaceLevel Failed(Type:m_pMemoryTexture Name:\"%s\" Size:%d,%d %s)\n",
            m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(prender::result::invalid_call)));
        return false;
    }
    prender::result r = dev->get_render_target_data(*target, *memory);
    if (prender::failed(r)) {
        GxWriteWarningLog(
            u"Error/Texture TransferRenderTargetToMemory GetRenderTargetData Failed(Type:m_pMemoryTexture Name:\"%s\" Size:%d,%d %s)\n",
            m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(r)));
        return false;
    }
    return true;
}

// Marks both textures wholly dirty so the device's update copies all of the twin into the device
// texture, not only changed regions. Without a twin it returns false and does nothing, which is
// the case for managed textures.
bool GxTexture::UpdateTexture() {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev || !m_pTexture || !m_pMemoryTexture) return false;
    m_pMemoryTexture->add_dirty_rect(nullptr);
    m_pTexture->add_dirty_rect(nullptr);
    prender::result r = dev->update_texture(*m_pMemoryTexture, *m_pTexture);
    if (prender::failed(r)) {
        LogFailure(GxLogKind::Warning, u"UpdateTexture", r);
        return false;
    }
    return true;
}

// Saves level 0 of the readable texture as PNG, so a render target is saved with its current
// pixels. Any failure, including a null path, is logged as a generic failure.
bool GxTexture::SaveToFile(const GxChar* path) {
    GxMutexScopedLock lock(m_Mutex);
    if (!GxGraphics::GetDevice() || !m_pTexture) return false;
    const std::shared_ptr<prender::texture>& tex = ReadableTexture();
    std::shared_ptr<prender::surface> level = tex ? tex->surface_level(0) : nullptr;
    if (!path || !level || !pimage::save_surface_png(GxToNativePath(path), *level)) {
        LogFailure(GxLogKind::Error, u"SaveToFile", prender::result::fail);
        return false;
    }
    return true;
}

bool GxTexture::SaveToFileA(const char* path) {
    GxString wide = GxFromAnsi(path ? std::string_view(path) : std::string_view());
    return SaveToFile(wide.c_str());
}

// Returns 0 for a point outside the texture, when the lock fails, and for formats other than the
// 32-bit and two 4-4-4-4 ones, so 0 does not always mean a pixel value. 16-bit values are widened
// to 32-bit ARGB.
u32 GxTexture::GetPixel(u32 x, u32 y) {
    GxMutexScopedLock lock(m_Mutex);
    if (!GxGraphics::GetDevice() || !m_pTexture || x >= m_Width || y >= m_Height) return 0;
    const std::shared_ptr<prender::texture>& tex = ReadableTexture();
    prender::rect one{s32(x), s32(y), s32(x) + 1, s32(y) + 1};
    prender::locked_rect lr;
    prender::result r = tex ? tex->lock_rect(0, &one, lr, prender::lock_read_only) : prender::result::invalid_call;
    if (prender::failed(r)) {
        LogFailure(GxLogKind::Warning, u"GetPixel", r);
        return 0;
    }
    u32 value = 0;
    if (GxIs32BitColorFormat(m_Format)) {
        std::memcpy(&value, lr.bits, 4);
    } else if (m_Format == kGxFmtA4R4G4B4 || m_Format == kGxFmtX4R4G4B4) {
        u16 v;
        std::memcpy(&v, lr.bits, 2);
        value = prender::a4r4g4b4_argb(v);
    }
    tex->unlock_rect(0);
    return value;
}

// Takes both objects' mutexes, locks the source read-only, and locks the destination for writing
// over the same-size area at (dstX, dstY). Source pixels are read at 4 or 2 bytes depending on
// format, convert maps each one, and Pixel's size sets the destination stride. No clipping is done
// here; CopyRect clips the rectangle first.
template <class Pixel>
bool GxTexture::CopyLoop(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY, u32 (*convert)(u32)) {
    GxMutexScopedLock lock(m_Mutex);
    GxMutexScopedLock sourceLock(source->m_Mutex);
    if (!m_pTexture || !source->m_pTexture || !srcRect) return false;
    const s32 w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    // An empty rectangle counts as a successful copy of nothing.
    if (w <= 0 || h <= 0) return true;
    prender::rect s = GxToDeviceRect(*srcRect);
    prender::rect d{dstX, dstY, dstX + w, dstY + h};
    prender::locked_rect ls, ld;
    if (!LockLevel0(source->m_pTexture, &s, ls, true)) return false;
    // If the destination lock fails, the source is unlocked so neither texture stays locked.
    if (!LockLevel0(m_pTexture, &d, ld, false)) {
        source->m_pTexture->unlock_rect(0);
        return false;
    }
    const u32 srcBpp = GxIs32BitColorFormat(source->m_Format) ? 4 : 2;
    for (s32 y = 0; y < h; ++y) {
        const u8* from = static_cast<const u8*>(ls.bits) + ptrdiff_t(y) * ls.pitch;
        u8* to = static_cast<u8*>(ld.bits) + ptrdiff_t(y) * ld.pitch;
        for (s32 x = 0; x < w; ++x) {
            u32 v = 0;
            if (srcBpp == 4) {
                std::memcpy(&v, from + size_t(x) * 4, 4);
            } else {
                u16 p;
                std::memcpy(&p, from + size_t(x) * 2, 2);
                v = p;
            }
            const Pixel out = Pixel(convert(v));
            std::memcpy(to + size_t(x) * sizeof(Pixel), &out, sizeof(Pixel));
        }
    }
    m_pTexture->unlock_rect(0);
    source->m_pTexture->unlock_rect(0);
    return true;
}

bool GxTexture::CopyRect32To32(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY) {
    return CopyLoop<u32>(source, srcRect, dstX, dstY, Same);
}
bool GxTexture::CopyRect16To16(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY) {
    return CopyLoop<u16>(source, srcRect, dstX, dstY, Same);
}
bool GxTexture::CopyRect32To16(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY) {
    return CopyLoop<u16>(source, srcRect, dstX, dstY, GxColorToA4R4G4B4);
}
bool GxTexture::CopyRect16To32(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY) {
    return CopyLoop<u32>(source, srcRect, dstX, dstY, WidenA4R4G4B4);
}

// Clips the source rectangle to the source texture and then to the destination, and picks the copy
// by the two formats. Formats other than the 32-bit and two 4-4-4-4 ones fail.
bool GxTexture::CopyRect(GxTexture* source, const GxRect* srcRect, s32 dstX, s32 dstY) {
    if (!source) return false;
    GxMutexScopedLock lock(m_Mutex);
    GxMutexScopedLock sourceLock(source->m_Mutex);
    if (!m_pTexture || !source->m_pTexture) return false;
    GxRect r = srcRect ? *srcRect : GxRect{0, 0, s32(source->m_Width), s32(source->m_Height)};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, s32(source->m_Width));
    r.bottom = std::min(r.bottom, s32(source->m_Height));
    // A destination left of or above the texture cuts the source instead.
    if (dstX < 0) {
        r.left -= dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        r.top -= dstY;
        dstY = 0;
    }
    // The width is cut to what fits between dstX and the right edge, computed in 64 bits. Example:
    // a 64-wide destination with dstX = 60 and r.left = 0 keeps r.right at most 4. With dstX = -5,
    // r.left moves from 0 to 5 and dstX becomes 0.
    r.right = s32(std::min<s64>(r.right, s64(r.left) + s64(m_Width) - dstX));
    r.bottom = s32(std::min<s64>(r.bottom, s64(r.top) + s64(m_Height) - dstY));
    if (r.left >= r.right || r.top >= r.bottom) return true;
    const bool src32 = GxIs32BitColorFormat(source->m_Format), dst32 = GxIs32BitColorFormat(m_Format);
    const bool src16 = source->m_Format == kGxFmtA4R4G4B4 || source->m_Format == kGxFmtX4R4G4B4;
    const bool dst16 = m_Format == kGxFmtA4R4G4B4 || m_Format == kGxFmtX4R4G4B4;
    if (src32 && dst32) return CopyRect32To32(source, &r, dstX, dstY);
    if (src32 && dst16) return CopyRect32To16(source, &r, dstX, dstY);
    if (src16 && dst32) return CopyRect16To32(source, &r, dstX, dstY);
    if (src16 && dst16) return CopyRect16To16(source, &r, dstX, dstY);
    return false;
}

// Stores the name and load options for a later ExecuteJob, without touching the device or the
// current texture.
bool GxTexture::PrepareFromFile(const GxChar* path, u32 format, u32 mipLevels, u32 colorKey, bool stretch) {
    ResetJobState();
    GxMutexScopedLock lock(m_Mutex);
    m_CreateFailed = false;
    SetName(path ? GxStringView(path) : GxStringView());
    m_Format = format;
    m_MipLevels = mipLevels;
    m_ColorKey = colorKey;
    m_Stretch = stretch;
    return m_Stretch;
}

bool GxTexture::HasName() const { return !m_Name.empty(); }

GxString GxTexture::GetJobName() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Name;
}

void GxTexture::ExecuteJob(GxThread*, GxAsyncJobManage*) {
    GxMutexScopedLock lock(m_Mutex);
    // The path is copied because CreateFromFile empties the object, and with it m_SpelledName,
    // before it reads its path argument.
    const GxString path = m_SpelledName;
    CreateFromFile(path.c_str(), m_Format, m_MipLevels, m_ColorKey, m_Stretch);
}

// Binds level 0 of this texture as the device's render target at index.
bool GxTexture::SetRenderTarget(u32 index) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev || !m_pTexture) return false;
    return prender::succeeded(dev->set_render_target(index, m_pTexture->surface_level(0)));
}

void GxTexture::OnLost() {
    GxMutexScopedLock lock(m_Mutex);
    // Only default-pool textures are released on loss. Managed textures and the system-memory twin
    // are kept, and the twin holds the content that OnReset can copy back.
    if (m_Pool == kGxPoolDefault) m_pTexture.reset();
}

// Rebuilds a default-pool texture at its stored size, format and mip count. A plain texture gets
// its content back from the twin through UpdateTexture, while a render target gets no content
// copied back. Other object types are not rebuilt.
void GxTexture::OnReset() {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (m_Pool != kGxPoolDefault || !dev) return;
    const prender::format f = GxToDeviceFormat(m_Format);
    prender::result r = prender::result::ok;
    if (m_ObjectType == OBJTYPE_RENDERTARGET) {
        r = dev->create_texture(m_Width, m_Height, m_MipLevels, prender::usage_render_target, f,
                                prender::pool::default_pool, m_pTexture);
    } else if (m_ObjectType == OBJTYPE_TEXTURE) {
        r = dev->create_texture(m_Width, m_Height, m_MipLevels, 0, f, prender::pool::default_pool, m_pTexture);
        if (prender::succeeded(r)) UpdateTexture();
    }
    if (prender::failed(r))
        GxWriteErrorLog(u"Error/Texture CreateTexture Failed at OnReset Device(Name:\"%s\" Size:%d,%d %s)\n",
                        m_SpelledName, m_Width, m_Height, GxGetD3DErrorText(GxResultCode(r)));
}

// Scratch and system-memory textures count as zero device memory. A mip count of 0 adds half again
// to level 0's bytes. Example: 256x256 at 4 bytes per pixel gives 262144 bytes, or 393216 with the
// half added.
u32 GxTexture::GetMemorySize() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_Pool == kGxPoolScratch || m_Pool == kGxPoolSystemMem) return 0;
    u64 bytes = u64(GxGetFormatBytesPerPixel(m_Format)) * m_Width * m_Height;
    if (m_MipLevels == 0) bytes += bytes / 2;
    return ClampMemorySize(bytes);
}

u32 GxTexture::GetFormat() const { return m_Format; }
u32 GxTexture::GetPool() const { return m_Pool; }
u32 GxTexture::GetWidth() const { return m_Width; }
u32 GxTexture::GetHeight() const { return m_Height; }
u32 GxTexture::GetImageWidth() const { return m_ImageWidth; }
u32 GxTexture::GetImageHeight() const { return m_ImageHeight; }
bool GxTexture::IsLocked() const { return m_Locked; }
u32 GxTexture::GetMipLevels() const { return m_MipLevels; }
u32 GxTexture::GetColorKey() const { return m_ColorKey; }
bool GxTexture::IsStretched() const { return m_Stretch; }

std::shared_ptr<prender::texture> GxTexture::GetD3DTexture() {
    GxMutexScopedLock lock(m_Mutex);
    return m_pTexture;
}

bool GxTexture::HasTexture() {
    GxMutexScopedLock lock(m_Mutex);
    return m_pTexture != nullptr;
}

// Turns a texel position into a texture coordinate by dividing by the width; a zero width gives 0
// instead of dividing by zero. Example: x = 128 on a 512-wide texture gives 0.25.
f32 GxTexture::ToU(f32 x) {
    GxMutexScopedLock lock(m_Mutex);
    return m_Width ? x / f32(m_Width) : 0.0f;
}

f32 GxTexture::ToV(f32 y) {
    GxMutexScopedLock lock(m_Mutex);
    return m_Height ? y / f32(m_Height) : 0.0f;
}
