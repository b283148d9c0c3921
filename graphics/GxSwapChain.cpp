/*
 * Wraps one presentable swap chain together with its own depth-stencil surface, margins and
 * viewport. The chain is either the device's implicit chain at index 0 or an additional chain
 * built from present parameters. Each Create call first releases and empties the object and fills
 * in the size and parameters; Finish then sets the object type, margins and viewport, builds the
 * depth-stencil surface and registers the object. OnLost drops the chain and depth-stencil surface
 * and OnReset rebuilds them, so the two are called as a pair around a device reset. Most members
 * take m_Mutex, but the plain getters read fields without it.
 */
#include "graphics/GxSwapChain.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "graphics/GxD3DErrorText.h"
#include "graphics/GxD3DResourceManage.h"
#include "graphics/GxGraphics.h"
#include "graphics/GxGraphicsTypes.h"

GxSwapChain::GxSwapChain() = default;

GxSwapChain::~GxSwapChain() {
    ReleaseAll();
    GxGraphics::ForgetSwapChain(this);
}

// Returns every field to its unset state but leaves m_CreateFailed alone, so a failure flag set
// before or after this call survives it.
void GxSwapChain::Empty() {
    m_DepthStencil.reset();
    m_Chain.reset();
    m_PresentParameters = prender::present_parameters{};
    m_Width = m_Height = 0;
    m_IsDefault = false;
    m_Margins = GxRect{};
    m_Viewport = GxRect{};
    m_ObjectType = OBJTYPE_NONE;
    SetName({});
}

// Empties the object only when DropRegisteredReference returns true; otherwise the chain and its
// surfaces are kept.
void GxSwapChain::Release() {
    GxMutexScopedLock lock(m_Mutex);
    if (DropRegisteredReference()) Empty();
}

// Builds a depth-stencil surface matching the chain's size and multisample settings, in the depth
// format GxGraphics reports. Without a device the old surface is still dropped and no new one is
// made.
void GxSwapChain::CreateDepthStencil() {
    m_DepthStencil.reset();
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) return;
    // A chain without its depth-stencil surface still presents; the failure
    // shows when depth is cleared or tested.
    dev->create_depth_stencil_surface(m_Width, m_Height, GxToDeviceFormat(GxGraphics::GetDepthStencilFormat()),
                                      m_PresentParameters.multisample_type, m_PresentParameters.multisample_quality,
                                      true, m_DepthStencil);
}

// Common tail of both Create paths, run once m_Width and m_Height are final. The margins are
// stored before SetViewport(nullptr) because that call derives the viewport from them; a null
// margins pointer means no inset.
void GxSwapChain::Finish(const GxRect* margins) {
    m_ObjectType = OBJTYPE_SWAPCHAIN;
    m_Margins = margins ? *margins : GxRect{};
    SetViewport(nullptr);
    CreateDepthStencil();
    RegisterCreated();
}

// Adopts the device's implicit chain at index 0 rather than creating one, and takes its size from
// that chain's own present parameters. Fails with m_CreateFailed set when there is no device or no
// chain.
bool GxSwapChain::CreateDefault(const GxRect* margins) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) {
        m_CreateFailed = true;
        return false;
    }
    m_Chain = dev->get_swap_chain(0);
    if (!m_Chain) {
        m_CreateFailed = true;
        return false;
    }
    m_PresentParameters = m_Chain->params();
    m_Width = m_PresentParameters.back_buffer_width;
    m_Height = m_PresentParameters.back_buffer_height;
    m_IsDefault = true;
    Finish(margins);
    return true;
}

// A null params or a missing device empties the object again and fails. m_CreateFailed is set
// after Empty so the flag stays set.
bool GxSwapChain::CreateAdditional(const GxChar* name, const prender::present_parameters* params,
                                   const GxRect* margins) {
    GxMutexScopedLock lock(m_Mutex);
    ReleaseAll();
    Empty();
    if (params) m_PresentParameters = *params;
    m_Width = m_PresentParameters.back_buffer_width;
    m_Height = m_PresentParameters.back_buffer_height;
    m_IsDefault = false;
    SetName(name ? GxStringView(name) : GxStringView());
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev || !params) {
        Empty();
        m_CreateFailed = true;
        return false;
    }
    // The device may rewrite pp, so m_PresentParameters keeps the caller's values until creation
    // succeeds.
    prender::present_parameters pp = m_PresentParameters;
    prender::result r = dev->create_additional_swap_chain(pp, m_Chain);
    if (prender::failed(r)) {
        GxWriteResourceFailure(GxLogKind::Error, u"GxSwapChain", u"CreateAdditionalSwapChain", m_Name, m_Width, m_Height,
                               r);
        Empty();
        m_CreateFailed = true;
        return false;
    }
    // The device fills in what was left to it (sizes from the window, format).
    m_PresentParameters = pp;
    m_Width = pp.back_buffer_width;
    m_Height = pp.back_buffer_height;
    Finish(margins);
    return true;
}

bool GxSwapChain::CreateAdditionalA(const char* name, const prender::present_parameters* params,
                                    const GxRect* margins) {
    GxString wide = GxFromAnsi(name ? std::string_view(name) : std::string_view());
    return CreateAdditional(wide.c_str(), params, margins);
}

// Starts from the present parameters of the configured display mode, then forces windowed mode and
// the given back-buffer size. A null window keeps whatever window those parameters already name.
bool GxSwapChain::CreateForWindow(const GxChar* name, prender::present_target* window, u32 width, u32 height,
                                  const GxRect* margins) {
    prender::present_parameters pp = GxGraphics::GetPresentParameters(GxGraphics::GetConfig().m_DisplayMode);
    pp.back_buffer_width = width;
    pp.back_buffer_height = height;
    pp.windowed = true;
    if (window) pp.window = window;
    return CreateAdditional(name, &pp, margins);
}

// A non-null rect is stored as given; null insets the back buffer by the margins. Example: an
// 800x600 chain with margins {10, 20, 30, 40} gets the viewport {10, 20, 770, 560}.
void GxSwapChain::SetViewport(const GxRect* rect) {
    GxMutexScopedLock lock(m_Mutex);
    if (rect) {
        m_Viewport = *rect;
        return;
    }
    m_Viewport = GxRect{m_Margins.left, m_Margins.top, s32(m_Width) - m_Margins.right,
                        s32(m_Height) - m_Margins.bottom};
}

void GxSwapChain::OnLost() {
    GxMutexScopedLock lock(m_Mutex);
    // An additional chain's live parameters are saved because OnReset recreates it from
    // m_PresentParameters. The implicit chain is fetched from the device again instead, so its
    // parameters need no saving.
    if (!m_IsDefault && m_Chain) m_PresentParameters = m_Chain->params();
    m_Chain.reset();
    m_DepthStencil.reset();
}

void GxSwapChain::OnReset() {
    GxMutexScopedLock lock(m_Mutex);
    prender::device* dev = GxGraphics::GetDevice();
    if (!dev) return;
    // If an additional chain cannot be recreated, the early return skips CreateDepthStencil, so
    // the object has neither chain nor depth-stencil surface until the next reset.
    if (!m_IsDefault) {
        prender::present_parameters pp = m_PresentParameters;
        prender::result r = dev->create_additional_swap_chain(pp, m_Chain);
        if (prender::failed(r)) {
            GxWriteResourceFailure(GxLogKind::Error, u"GxSwapChain", u"OnReset", m_Name, m_Width, m_Height, r);
            return;
        }
    } else {
        m_Chain = dev->get_swap_chain(0);
        if (!m_Chain) {
            GxWriteErrorLog(u"Error/GxSwapChain OnReset Failed(DefaultChain Size:%d,%d %s)\n", m_Width, m_Height,
                            GxGetD3DErrorText(GxResultCode(prender::result::fail)));
            return;
        }
        m_PresentParameters = m_Chain->params();
        // A display-mode change gives the implicit chain a new size: the
        // depth-stencil surface and the viewport follow it, since a
        // depth-stencil surface smaller than its back buffer cannot be used.
        if (m_Width != m_PresentParameters.back_buffer_width || m_Height != m_PresentParameters.back_buffer_height) {
            m_Width = m_PresentParameters.back_buffer_width;
            m_Height = m_PresentParameters.back_buffer_height;
            SetViewport(nullptr);
            GxD3DResourceManage::GetInstance().UpdateMemorySize(this);
        }
    }
    CreateDepthStencil();
}

// Estimates the bytes as back-buffer plus automatic depth-stencil bytes per pixel, times width and
// height, in 64 bits before ClampMemorySize. Example: 1024x768 with a 4-byte back buffer and a
// 4-byte depth format gives 8 x 786432 = 6291456.
u32 GxSwapChain::GetMemorySize() {
    GxMutexScopedLock lock(m_Mutex);
    u64 bytes = u64(GxGetFormatBytesPerPixel(u32(m_PresentParameters.back_buffer_format)) +
                    GxGetFormatBytesPerPixel(u32(m_PresentParameters.auto_depth_stencil_format))) *
                m_Width * m_Height;
    return ClampMemorySize(bytes);
}

std::shared_ptr<prender::swap_chain> GxSwapChain::GetD3DSwapChain() {
    GxMutexScopedLock lock(m_Mutex);
    return m_Chain;
}

std::shared_ptr<prender::surface> GxSwapChain::GetDepthStencilSurface() {
    GxMutexScopedLock lock(m_Mutex);
    return m_DepthStencil;
}

const prender::present_parameters* GxSwapChain::GetPresentParameters() const { return &m_PresentParameters; }
u32 GxSwapChain::GetBackBufferFormat() const { return u32(m_PresentParameters.back_buffer_format); }
u32 GxSwapChain::GetDepthStencilFormat() const { return u32(m_PresentParameters.auto_depth_stencil_format); }
u32 GxSwapChain::GetWidth() const { return m_Width; }
u32 GxSwapChain::GetHeight() const { return m_Height; }
bool GxSwapChain::IsDefault() const { return m_IsDefault; }

GxRect GxSwapChain::GetMargins() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Margins;
}

GxRect GxSwapChain::GetViewport() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Viewport;
}
