/*
 * Shared bookkeeping for device resources. Each accessor takes the resource's own mutex. The count
 * goes up through AddRef and RegisterCreated and down through DecRef, Release and DropReference.
 * Dropping the last reference clears the job state and the create-failed flag, and
 * DropRegisteredReference also takes the resource out of the registry. ReleaseAll, which the
 * destructor runs, calls the virtual Release until the count stops at 0. Inside a destructor that
 * call resolves to the class being destroyed, so GxShaderEffect and GxSurface call ReleaseAll in
 * their own destructors.
 */
#include "graphics/GxD3DResourceBase.h"

#include "base/GxStringUtil.h"
#include "graphics/GxD3DResourceManage.h"

namespace {

// Indexed by the GxD3DObjectType values, so its order must match the enum from 0 to 13.
const GxChar* const kObjectTypeNames[kGxObjectTypeCount] = {
    u"OBJTYPE_NONE",         u"OBJTYPE_TEXTURE",      u"OBJTYPE_FLEXTEXTURE", u"OBJTYPE_BUFFEREDTEXTURE",
    u"OBJTYPE_RENDERTARGET", u"OBJTYPE_DEPTHSTENCIL", u"OBJTYPE_SURFACE",     u"OBJTYPE_SWAPCHAIN",
    u"OBJTYPE_MESH",         u"OBJTYPE_SHADEREFFECT", u"OBJTYPE_MODEL",       u"OBJTYPE_RESERVED_2",
    u"OBJTYPE_RESERVED_3",   u"OBJTYPE_IMAGEDATA",
};

} // namespace

// Any value outside the table gives an empty string; for example 14 gives u"".
const GxChar* GxGetObjectTypeName(u32 type) { return type < kGxObjectTypeCount ? kObjectTypeNames[type] : u""; }

GxD3DResourceBase::GxD3DResourceBase() { ResetState(); }

GxD3DResourceBase::~GxD3DResourceBase() { ReleaseAll(); }

// Leaves the name and the object type as they are.
void GxD3DResourceBase::ResetState() {
    GxMutexScopedLock lock(m_Mutex);
    m_RefCount = 0;
    m_CreateFailed = false;
}

void GxD3DResourceBase::AddRef() {
    GxMutexScopedLock lock(m_Mutex);
    ++m_RefCount;
}

void GxD3DResourceBase::DecRef() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_RefCount > 0) --m_RefCount;
}

u32 GxD3DResourceBase::GetRefCount() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_RefCount;
}

void GxD3DResourceBase::Release() {
    GxMutexScopedLock lock(m_Mutex);
    DropReference();
}

// True only on the step from 1 to 0. Going from 2 to 1 returns false, and a count already at 0
// returns false unchanged, so the state is never cleared twice.
bool GxD3DResourceBase::DropReference() {
    GxMutexScopedLock lock(m_Mutex);
    if (m_RefCount == 0 || --m_RefCount > 0) return false;
    ResetJobState();
    m_CreateFailed = false;
    return true;
}

// The registry's mutex is taken while this resource's mutex is held, which is the same order
// Register expects.
bool GxD3DResourceBase::DropRegisteredReference() {
    GxMutexScopedLock lock(m_Mutex);
    if (!DropReference()) return false;
    GxD3DResourceManage::GetInstance().Unregister(this);
    return true;
}

// Register asserts that this thread holds the resource's mutex, so the caller must lock m_Mutex
// first; AddRef then takes the count from 0 to 1.
void GxD3DResourceBase::RegisterCreated() {
    GxD3DResourceManage::GetInstance().Register(this);
    AddRef();
}

// For example, 5,000,000,000 bytes gives 4,294,967,295.
u32 GxD3DResourceBase::ClampMemorySize(u64 bytes) { return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(bytes); }

void GxD3DResourceBase::ReleaseAll() {
    GxMutexScopedLock lock(m_Mutex);
    // A Release that fails to lower the count must not spin for ever.
    for (u32 n = GetRefCount(); n > 0;) {
        Release();
        u32 after = GetRefCount();
        if (after >= n) break;
        n = after;
    }
}

const GxString& GxD3DResourceBase::GetName() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Name;
}

// GetName and GetJobName return the lowered form, while loads and log lines use the spelling as
// given.
void GxD3DResourceBase::SetName(GxStringView name) {
    GxMutexScopedLock lock(m_Mutex);
    m_SpelledName.assign(name);
    m_Name = GxToLower(name);
}

bool GxD3DResourceBase::IsCreateFailed() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_CreateFailed;
}

void GxD3DResourceBase::SetCreateFailed(bool failed) {
    GxMutexScopedLock lock(m_Mutex);
    m_CreateFailed = failed;
}

u32 GxD3DResourceBase::GetObjectType() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_ObjectType;
}

void GxD3DResourceBase::SetObjectType(u32 type) {
    GxMutexScopedLock lock(m_Mutex);
    m_ObjectType = type;
}

void GxD3DResourceBase::ExecuteJob(GxThread*, GxAsyncJobManage*) {}

GxString GxD3DResourceBase::GetJobName() const {
    GxMutexScopedLock lock(m_Mutex);
    return m_Name;
}
