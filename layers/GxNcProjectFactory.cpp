/*
 * Keeps one shared GxNcProjectEx per lower-cased file name: the first request loads it, and later
 * requests add a reference to it. Releases go through ReleaseEntry, which removes the entry and
 * deletes the project once its count reaches zero. ClearAll deletes every project whatever its
 * count. Each public operation holds m_Mutex for its whole run, and Get calls Find while holding
 * it.
 */
#include "layers/GxNcProjectFactory.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "layers/GxNcCrammedImageSetFactory.h"

#include <algorithm>
#include <memory>

GxNcProjectFactory& GxNcProjectFactory::GetInstance() {
    // Made after the image-set factory, so destroyed before it: clearing
    // projects at exit gives their image sets back.
    GxNcCrammedImageSetFactory::GetInstance();
    static GxNcProjectFactory factory;
    return factory;
}

GxNcProjectFactory::~GxNcProjectFactory() { ClearAll(); }

GxNcProjectEx* GxNcProjectFactory::Find(GxStringView name) {
    GxMutexScopedLock lock(m_Mutex);
    // Names are lower-cased, so "UI/Title.gnc" and "ui/title.gnc" share one project.
    auto it = m_Projects.find(GxToLower(name));
    return it == m_Projects.end() ? nullptr : it->second;
}

GxNcProjectEx* GxNcProjectFactory::Get(GxStringView name, GxStringView imageFolder, bool loadTextures) {
    GxMutexScopedLock lock(m_Mutex);
    if (GxNcProjectEx* p = Find(name)) {
        p->AddRef();
        return p;
    }
    const GxString key = GxToLower(name);
    auto project = std::make_unique<GxNcProjectEx>();
    // Load takes the project's reference and gets its image sets before the project is registered.
    project->Load(name, imageFolder, loadTextures);
    GxNcProjectEx* p = project.release();
    m_Projects[key] = p;
    return p;
}

void GxNcProjectFactory::ReleaseEntry(std::map<GxString, GxNcProjectEx*>::iterator it) {
    GxNcProjectEx* p = it->second;
    // At zero, the project's Release gives its image sets back before the delete below.
    p->Release();
    if (p->GetRefCount() != 0) return;
    m_Projects.erase(it);
    delete p;
}

void GxNcProjectFactory::Release(GxNcProjectEx* project) {
    GxMutexScopedLock lock(m_Mutex);
    if (!project) return;
    // The map is keyed by name, so a project is found by its address with a linear scan.
    auto it = std::find_if(m_Projects.begin(), m_Projects.end(), [project](const auto& e) { return e.second == project; });
    if (it == m_Projects.end()) {
        // Not ours, so possibly deleted already: only its address is safe to tell.
        GxWriteWarningLog(u"Warning/GxNcProjectFactory You tried to release the object does not exist(%s)\n",
                          GxObjectRefCountNotAutoDelete::PointerText(project));
        return;
    }
    ReleaseEntry(it);
}

void GxNcProjectFactory::ReleaseByName(GxStringView name) {
    GxMutexScopedLock lock(m_Mutex);
    auto it = m_Projects.find(GxToLower(name));
    if (it == m_Projects.end()) {
        GxWriteWarningLog(u"Warning/GxNcProjectFactory You tried to release the object does not exist(%s)\n", name);
        return;
    }
    ReleaseEntry(it);
}

void GxNcProjectFactory::ClearAll() {
    GxMutexScopedLock lock(m_Mutex);
    std::map<GxString, GxNcProjectEx*> projects;
    // Swapped out first, so the map is already empty while the projects are torn down.
    projects.swap(m_Projects);
    for (auto& [key, p] : projects) {
        // Every project is deleted here, whatever references its users still hold.
        p->ReleaseAll();
        delete p;
    }
}

void GxNcProjectFactory::ReportNotReleased() {
    GxMutexScopedLock lock(m_Mutex);
    for (const auto& [key, p] : m_Projects)
        GxWriteErrorLog(u"Warning/GxNcProjectFactory Object Not Released(%s)\n", p->GetFileName());
}
