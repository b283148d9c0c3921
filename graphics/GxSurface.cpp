/*
 * Wraps one device surface: a plain offscreen surface, scratch or system memory, a depth-stencil,
 * a render target, or an image loaded from a file. Each Create variant funnels into Create, which
 * picks a default format, calls the matching device function, records the asked and actual sizes,
 * and registers. GetDC and ReleaseDC lend a drawing context whose pixels are copied out and
 * written back. When the device is lost, non-scratch surfaces drop their device objects, and
 * OnReset remakes them from the stored size and format. The "A" variants widen narrow names first.
 */
#include "graphics/GxSurface.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "graphics/GxD3DErrorText.h"
#include "graphics/GxGraphics.h"
#include "graphics/GxGraphicsTypes.h"
#include "graphics/GxImageInfo.h"
#include "graphics/GxSurfaceDC.h"
#include "platform/image/surface_io.h"

namespace {

// A null pointer gives an empty string.
GxString Wide(const char* narrow) { return GxFromAnsi(narrow ? std::string_view(narrow) : std::string_view()); }

} // namespace

GxSurface::GxSurface() = default;

GxSurface::~GxSurface() { ReleaseAll(); }

// The pool goes back to scratch, so OnLost and OnReset skip an emptied surface. m_CreateFailed is
// left as it is.
void GxSurface::Empty() {
    m_Surface.reset();
    m_Second.reset();
    m_DC.reset();
    m_Format = 0;
    m_Pool = kGxPoolScratch;
    m_Width = m_Height = m_AskedWidth = m_AskedHeight = 0;
    m_Locked = false;
    m_ObjectType = OBJTYPE_NONE;
    SetName({});
}

void GxSurface::Release() {
    GxMutexScopedLock lock(m_Mutex);
    if (DropRegisteredReference()) Empty();
}

// The actual size may differ from the asked one, and GetMemorySize and OnReset use the actual
// values.
void GxSurface::TakeDescription() {
    const prender::surface_desc& d = m_Surface->desc();
    m_Width = d.width;
    m_Height = d.height;
    m_Format = u32(d.fmt);
    m_Pool = u32(d.where);
}

bool GxSurface::Create(const GxChar* name, u32 width, u32 height, u32 format, u32 pool, u32 objectType, u32 msType,
                       u32 msQuality, const GxChar* what) {
    GxMutexScopedLock lock(m_Mutex);
    // Drops every earlier reference first, so a surface created twice holds one reference.
    ReleaseAll();
    m_Surface.reset();
    m_Second.reset();
    m_AskedWidth = width;
    m_AskedHeight = height;
    // A format of 0 picks the device default for the kind; for example, OBJTYPE_SURFACE takes the
    // texture format.
    if (format == 0)
        format = objectType == OBJTYPE_DEPTHSTENCIL   ? GxGraphics::GetDepthStencilFormat()
                 : objectType == OBJTYPE_RENDERTARGET ? GxGraphics::GetRenderTargetFormat()
                                                      : GxGraphics::GetTextureFormat();
    m_Format = format;
    m_Pool = pool;
    m_ObjectType = objectType;
    m_Locked = false;
    SetName(name ? GxStringView(name) : GxStringView());
    prender::device* dev = GxGraphics::GetDevice();
    // With no device, the fields stay set but nothing is registered.
    if (!dev) {
        m_CreateFailed = true;
        return false;
    }
    prender::result r;
    const prender::format f = GxToDeviceFormat(format);
    // Only depth-stencils and render targets take multisampling; only plain surfaces take the
    // pool.
    if (objectType == OBJTYPE_DEPTHSTENCIL)
        r = dev->create_depth_stencil_surface(width, height, f, msType, msQuality, true, m_Surface);
    else if (objectType == OBJTYPE_RENDERTARGET)
        r = dev->create_render_target(width, height, f, msType, msQuality, true, m_Surface);
    else
        r = dev->create_offscreen_plain_surface(width, height, f, GxToDevicePool(pool), m_Surface);
    // Logged with the caller's name for the operation, then emptied; the failed flag is set after
    // Empty.
    if (prender::failed(r)) {
        GxWriteResourceFailure(GxLogKind::Error, u"Surface", what, m_SpelledName, width, height, r);
        Empty();
        m_CreateFailed = true;
        return false;
    }
    // Must come before RegisterCreated, because the registry reads the memory size from these
    // fields.
    TakeDescription();
    RegisterCreated();
    return true;
}

bool GxSurface::CreateSurface(const GxChar* name, u32 width, u32 height, u32 format) {
    // The wrappers differ only in pool and kind: default pool for device surfaces, scratch or
    // system memory for CPU-side ones.
    return Create(name, width, height, format, kGxPoolDefault, OBJTYPE_SURFACE, 0, 0, u"CreateSurface");
}
bool GxSurface::CreateScratch(const GxChar* name, u32 width, u32 height, u32 format) {
    return Create(name, width, height, format, kGxPoolScratch, OBJTYPE_SURFACE, 0, 0, u"CreateScratch");
}
bool GxSurface::CreateSystemMemory(const GxChar* name, u32 width, u32 height, u32 format) {
    return Create(name, width, height, format, kGxPoolSystemMem, OBJTYPE_SURFACE, 0, 0, u"CreateSystemMemory");
}
bool GxSurface::CreateDepthStencil(const GxChar* name, u32 width, u32 height, u32 format, u32 multiSampleType,
                                   u32 multiSampleQuality) {
    return Create(name, width, height, format, kGxPoolDefault, OBJTYPE_DEPTHSTENCIL, multiSampleType,
                  multiSampleQuality, u"CreateDepthStencil");
}
bool GxSurface::CreateRenderTarget(const GxChar* name, u32 width, u32 height, u32 format, u32 multiSampleType,
                                   u32 multiSampleQuality) {
    return Create(name, width, height, format, kGxPoolDefault, OBJTYPE_RENDERTARGET, multiSampleType,
                  multiSampleQuality, u"CreateRenderTarget");
}

bool GxSurface::CreateSurfaceA(const char* name, u32 width, u32 height, u32 format) {
    return CreateSurface(Wide(name).c_str(), width, height, format);
}
bool GxSurface::CreateScratchA(const char* name, u32 width, u32 height, u32 format) {
    return CreateScratch(Wide(name).c_str(), width, height, format);
}
bool GxSurface::CreateSystemMemoryA(const char* name, u32 width, u32 height, u32 format) {
    return CreateSystemMemory(Wide(name).c_str(), width, height, format);
}
bool GxSurface::CreateDepthStencilA(const char* name, u32 width, u32 height, u32 format, u32 multiSampleType,
                                    u32 multiSampleQuality) {
    return CreateDepthStencil(Wide(name).c_str(), width, height, format, multiSampleType, multiSampleQuality);
}
bool GxSurface::CreateRenderTargetA(const char* name, u32 width, u32 height, u32 format, u32 multiSampleType,
                                    u32 multiSampleQuality) {
    return CreateRenderTarget(Wide(name).c_str(), width, height, format, multiSampleType, multiSampleQuality);
}

// A surface loaded from a file is always scratch, so it survives device loss and counts no device
// memory. Its asked size is the image's own size from the file.
bool GxSurface::CreateFromFile(const GxChar* path, u32 format, u32 colorKey) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    if (format == 0) format = GxGraphics::GetTextureFormat();
    m_Format = format;
    m_Pool = kGxPoolScratch;
    m_ObjectType = OBJTYPE_SURFACE;
    SetName(path ? GxStringView(path) : GxStringView());
    if (!GxGraphics::GetDevice()) {
        Empty();
        m_CreateFailed = true;
        return false;
    }
    GxImageInfo info;
    std::shared_ptr<prender::surface> made;
    if (!GxCreateScratchSurfaceFromFile(path, &made, format, &info, colorKey)) {
        Empty();
        m_CreateFailed = true;
        return false;
    }
    m_Surface = std::move(made);
    m_AskedWidth = info.m_Width;
    m_AskedHeight = info.m_Height;
    TakeDescription();
    RegisterCreated();
    return true;
}

bool GxSurface::CreateFromFileA(const char* path, u32 format, u32 colorKey) {
    return CreateFromFile(Wide(path).c_str(), format, colorKey);
}

// A null rectangle stands for the whole surface. filter is passed to the device unchecked.
bool GxSurface::StretchRect(const GxRect* dstRect, GxSurface* source, const GxRect* srcRect, u32 filter) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev || !source || !m_Surface) return false;
    std::shared_ptr<prender::surface> src = source->GetD3DSurface();
    if (!src) return false;
    prender::rect s, d;
    if (srcRect) s = GxToDeviceRect(*srcRect);
    if (dstRect) d = GxToDeviceRect(*dstRect);
    return prender::succeeded(
        dev->stretch_rect(*src, srcRect ? &s : nullptr, *m_Surface, dstRect ? &d : nullptr, prender::filter(filter)));
}

// A null out pointer is ignored.
void GxSurface::GetSurface(std::shared_ptr<prender::surface>* out) const {
    GxMutexScopedLock lock(m_Mutex);
    if (out) *out = m_Surface;
}

// Returns false without writing when there is no surface or no path; the path is converted to
// native form first.
bool GxSurface::SaveToFile(const GxChar* path) {
    GxMutexScopedLock lock(m_Mutex);
    if (!m_Surface || !path) return false;
    return pimage::save_surface_png(GxToNativePath(path), *m_Surface);
}

bool GxSurface::SaveToFileA(const char* path) { return SaveToFile(Wide(path).c_str()); }

// Lends at most one context at a time. A second call, a call while locked, or a failed read
// returns false with *out null.
bool GxSurface::GetDC(pglyph::drawing_context** out) {
    GxMutexScopedLock lock(m_Mutex);
    if (!out) return false;
    *out = nullptr;
    if (!m_Surface || m_DC || m_Locked || !(m_DC = GxReadSurfaceToDC(*m_Surface))) return false;
    m_Locked = true;
    *out = m_DC.get();
    return true;
}

// Accepts only the context it lent. Pixels are written back only if the surface still exists;
// after OnLost the drawing is lost.
void GxSurface::ReleaseDC(pglyph::drawing_context* dc) {
    GxMutexScopedLock lock(m_Mutex);
    if (!dc || dc != m_DC.get()) return;
    if (m_Surface) GxWriteDCToSurface(*m_DC, *m_Surface);
    m_DC.reset();
    m_Locked = false;
}

// Fails when there is no device or no surface.
bool GxSurface::SetRenderTarget(u32 index) {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    return dev && m_Surface && prender::succeeded(dev->set_render_target(index, m_Surface));
}

// Scratch surfaces live outside device memory and are kept; all others drop both device objects.
void GxSurface::OnLost() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_Pool == kGxPoolScratch) return;
    m_Surface.reset();
    m_Second.reset();
}

// Remade at the stored actual size without multisampling; m_Second is not remade. OBJTYPE_NONE
// marks an emptied surface and is skipped.
void GxSurface::OnReset() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_Pool == kGxPoolScratch || m_ObjectType == OBJTYPE_NONE) return;
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) return;
    const prender::format f = GxToDeviceFormat(m_Format);
    prender::result r = prender::result::fail;
    // Contents are not restored, and multisampling is not asked for again.
    if (m_ObjectType == OBJTYPE_RENDERTARGET)
        r = dev->create_render_target(m_Width, m_Height, f, 0, 0, true, m_Surface);
    else if (m_ObjectType == OBJTYPE_DEPTHSTENCIL)
        r = dev->create_depth_stencil_surface(m_Width, m_Height, f, 0, 0, true, m_Surface);
    else if (m_ObjectType == OBJTYPE_SURFACE)
        r = dev->create_offscreen_plain_surface(m_Width, m_Height, f, GxToDevicePool(m_Pool), m_Surface);
    if (prender::failed(r))
        GxWriteResourceFailure(GxLogKind::Error, u"Surface", u"OnReset", m_SpelledName, m_Width, m_Height, r);
}

// Scratch and system-memory surfaces count 0 bytes. For example, 1024×768 at 4 bytes per pixel
// gives 3,145,728.
u32 GxSurface::GetMemorySize() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_Pool == kGxPoolScratch || m_Pool == kGxPoolSystemMem) return 0;
    u64 bytes = u64(GxGetFormatBytesPerPixel(m_Format)) * m_Width * m_Height;
    return ClampMemorySize(bytes);
}

// These getters read the fields without taking the mutex.
u32 GxSurface::GetFormat() const { return m_Format; }
u32 GxSurface::GetPool() const { return m_Pool; }
u32 GxSurface::GetWidth() const { return m_Width; }
u32 GxSurface::GetHeight() const { return m_Height; }
u32 GxSurface::GetAskedWidth() const { return m_AskedWidth; }
u32 GxSurface::GetAskedHeight() const { return m_AskedHeight; }
bool GxSurface::IsLocked() const { return m_Locked; }

// Hands out a shared reference under the lock, so the caller keeps the surface even if OnLost
// drops this one's.
std::shared_ptr<prender::surface> GxSurface::GetD3DSurface() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Surface;
}
