/*
 * Keeps the data that outlives every save game: the messages read and choices taken (flag words
 * per key), the replay labels passed, the pictures shown and an extra option word. It writes
 * these, with the script's permanent variables and the modules' data, to one file in the save
 * folder. Save writes through GxPersistFile::Write, which calls MergeFrom when another copy of the
 * game wrote the file since; MergeFrom joins that file into this copy before the write. m_Base
 * holds the extra option and variables last agreed with the disk, so a merge can tell which side
 * changed a value. Load reads the file, takes that base, then merges the files left held from an
 * earlier start.
 */
#include "gamedata/GxUserDataPerman.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "gamedata/DBCGMode.h"
#include "gamedata/DBRPMode.h"
#include "gamedata/GxDataLookup.h"
#include "gamedata/GxPersistFile.h"
#include "io/GxContentBinaryReader.h"
#include "io/GxContentBinaryWriter.h"
#include "io/GxContentReaderBase.h"
#include "io/GxContentWriterBase.h"
#include "io/GxFileSystem.h"
#include "platform/system/file_system.h"
#include "script/GxMoaEx.h"
#include "script/GxMoaSystem.h"
#include "script/GxMoaWorkerEx.h"
#include "tasks/GxCoreBase.h"

#include <algorithm>
#include <vector>

namespace {

// The process's instance, installed through Set; null until then.
GxUserDataPerman* g_UserDataPerman = nullptr;

// The storage class handed to the script's WriteVariables and ReadVariables for this file's
// variables, as against kStorageGame for save games.
constexpr u32 kStoragePermanent = 2;
// Names put at the head of log lines: kWho for loading, kSaveWho for saving and merging.
constexpr const GxChar* kWho = u"GxUserDataPerman::Load";
constexpr const GxChar* kSaveWho = u"GxUserDataPerman::Save";
// The value stored for a picture marked shown.
constexpr s32 kShown = 1;

// The permanent variables are written and merged only with both the
// instance and its main worker there.
bool Scripted() { return g_pMoa() && g_pMoaMainWorker(); }

// Writes the entry count, then each key with its word count and words. Each write comes before the
// `&& ok`, so a failed write does not stop the ones after it, and the result is false if any
// failed.
bool WriteFlagMap(GxContentWriterBase& w, const char* name, const std::map<GxString, GxFlagWords>& map) {
    bool ok = w.Write(name, u32(map.size()));
    for (const auto& [key, words] : map) {
        ok = w.Write("Key", key) && ok;
        ok = w.Write("Flags", u32(words.size())) && ok;
        for (u32 word : words) ok = w.Write("Value", word) && ok;
    }
    return ok;
}

// Reads a flag map's entries into map; false at the first damage.
bool ReadFlagMap(GxContentReaderBase& r, const char* name, std::map<GxString, GxFlagWords>* map) {
    // Entries are added to what map already holds; LoadFile clears the maps first, while MergeFrom
    // reads into a fresh scratch instance.
    u32 count = 0;
    if (!GxPersistFile::ReadCount(r, name, GxPersistFile::kMinValueBytes, kWho, &count)) return false;
    for (u32 i = 0; i < count; ++i) {
        GxString key;
        u32 wordCount = 0;
        if (!r.Read("Key", &key) || !GxPersistFile::ReadCount(r, "Flags", GxPersistFile::kMinValueBytes, kWho, &wordCount))
            return false;
        GxFlagWords words(wordCount, 0);
        for (u32& word : words)
            if (!r.Read("Value", &word)) return false;
        // A key the file holds twice keeps its first entry.
        map->emplace(std::move(key), std::move(words));
    }
    return true;
}

// map[key] makes an empty word list for a new key, which GxSetFlagBit then sets the bit in.
void SetFlag(std::map<GxString, GxFlagWords>& map, const GxString& key, s32 flag) { GxSetFlagBit(map[key], flag); }

// A key never set tests false without being added to the map.
bool TestFlag(const std::map<GxString, GxFlagWords>& map, const GxString& key, s32 flag) {
    const auto it = map.find(key);
    return it != map.end() && GxTestFlagBit(it->second, flag);
}

} // namespace

// Folds only ASCII A to Z to lower case, so "BG01" and "bg01" are neither less than the other and
// count as one name; other characters compare by code.
bool GxPictureNameLess::operator()(const GxString& a, const GxString& b) const {
    const auto fold = [](GxChar c) { return c >= u'A' && c <= u'Z' ? GxChar(c + 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](GxChar x, GxChar y) { return fold(x) < fold(y); });
}

GxUserDataPerman* GxUserDataPerman::Get() { return g_UserDataPerman; }
void GxUserDataPerman::Set(GxUserDataPerman* perman) { g_UserDataPerman = perman; }

GxUserDataPerman::GxUserDataPerman(GxCoreBase* core) : m_Core(core) {}

// Without a core of its own, the process's core is used, which may still be null.
GxCoreBase* GxUserDataPerman::Core() const { return m_Core ? m_Core : GxCoreBase::GetCoreBase(); }

void GxUserDataPerman::SetReadedMessage(const GxString& key, s32 flag) { SetFlag(m_ReadedMessageFlags, key, flag); }
bool GxUserDataPerman::IsReadedMessage(const GxString& key, s32 flag) const {
    return TestFlag(m_ReadedMessageFlags, key, flag);
}
void GxUserDataPerman::SetSelectedMenu(const GxString& key, s32 flag) { SetFlag(m_SelectedMenuFlags, key, flag); }
bool GxUserDataPerman::IsSelectedMenu(const GxString& key, s32 flag) const {
    return TestFlag(m_SelectedMenuFlags, key, flag);
}

// Replaces the set with every non-empty label in the replay table's kCapacity records.
void GxUserDataPerman::PassAllReplayLabels() {
    m_PassedReplayLabels.clear();
    for (s32 i = 0; i < DBRPMode::kCapacity; ++i) {
        const GxString& label = g_DBRPMode.GetRecord(i)->Label;
        if (!label.empty()) m_PassedReplayLabels.insert(label);
    }
}

// The key is the file title of path, not the whole path.
void GxUserDataPerman::SetShowedCG(const GxString& path) { m_ShowedCGFlags[GxGetFileTitle(path)] = kShown; }

// Marks every named picture of the CG group that holds file. False when no group holds it or the
// group's count is zero, with nothing marked.
bool GxUserDataPerman::SetShowedCGGroup(const GxString& file) {
    s32 record = 0, entry = 0;
    if (!GxFindCGModeFile(record, entry, file)) return false;
    const DBCGModeRecord& group = *g_DBCGMode.GetRecord(record);
    if (group.Count == 0) return false;
    for (const GxString& name : group.FileName)
        if (!name.empty()) m_ShowedCGFlags[name] = kShown;
    return true;
}

// Clears first, so only names found in the CG table stay marked.
void GxUserDataPerman::SetShowedAllCG() {
    m_ShowedCGFlags.clear();
    for (s32 r = 0; r < DBCGMode::kCapacity; ++r)
        for (const GxString& name : g_DBCGMode.GetRecord(r)->FileName)
            if (!name.empty()) m_ShowedCGFlags[name] = kShown;
}

// Without a core the name has no folder before it.
GxString GxUserDataPerman::GetFilePath() const {
    const GxCoreBase* core = Core();
    return (core ? core->GetSaveDir() : GxString()) + u"permanent.dat";
}

// The order here (two flag maps, labels, pictures, extra option, script variables, module data) is
// the order ReadTables, LoadFile and MergeFrom read back.
bool GxUserDataPerman::WriteBody(GxContentWriterBase& w) {
    bool ok = WriteFlagMap(w, "m_ReadedMessageFlags", m_ReadedMessageFlags);
    ok = WriteFlagMap(w, "m_SelectedMenuFlags", m_SelectedMenuFlags) && ok;
    ok = w.Write("m_PassedReplayLabels", u32(m_PassedReplayLabels.size())) && ok;
    for (const GxString& label : m_PassedReplayLabels) ok = w.Write("Key", label) && ok;
    ok = w.Write("m_ShowedCGFlags", u32(m_ShowedCGFlags.size())) && ok;
    // Pictures are written in GxString's own ordering, not the map's, so the file order does not
    // depend on how the map compares names.
    std::vector<const std::pair<const GxString, s32>*> pictures;
    for (const auto& entry : m_ShowedCGFlags) pictures.push_back(&entry);
    std::sort(pictures.begin(), pictures.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : pictures) {
        ok = w.Write("Key", entry->first) && ok;
        ok = w.Write("Value", entry->second) && ok;
    }
    ok = w.Write("m_ExtraOption", m_ExtraOption) && ok;
    // The script's writes do not count toward the result; a module write that fails does, and a
    // missing core is no failure.
    if (g_pMoa()) g_pMoa()->WriteVariables(&w, kStoragePermanent);
    if (g_pMoaMainWorker()) g_pMoaMainWorker()->WriteVariables(&w, kStoragePermanent);
    GxCoreBase* core = Core();
    return (!core || core->CallModulesWritePermanent(&w)) && ok;
}

bool GxUserDataPerman::Save(const GxString& path, bool binary) {
    const bool saved = GxPersistFile::Write(
        path, binary, binary ? "BPD" : "TPD", kSaveWho, [&](GxContentWriterBase& w) { return WriteBody(w); },
        &m_Known, [&](const GxString& other) { return MergeFrom(other); });
    // Only after a write that stands does the base move to what was written, so the next merge
    // judges changes against the disk.
    if (saved) m_Base = Current();
    return saved;
}

// Runs write against a binary writer over memory and returns the bytes; empty when the memory
// stream could not be made.
std::vector<u8> GxUserDataPerman::Serialized(const std::function<void(GxContentWriterBase&)>& write) {
    psys::memory_stream memory;
    if (!memory.stream()) return {};
    GxContentBinaryWriter writer(memory.stream());
    write(writer);
    return memory.bytes();
}

// Without both script objects the snapshot holds only the extra option, so its variables are
// empty. Otherwise the variables go through the binary form, to be compared record by record.
GxUserDataPerman::Stored GxUserDataPerman::Current() {
    Stored now;
    now.extraOption = m_ExtraOption;
    if (!Scripted()) return now;
    const std::vector<u8> bytes = Serialized([](GxContentWriterBase& w) {
        g_pMoa()->WriteVariables(&w, kStoragePermanent);
        g_pMoaMainWorker()->WriteVariables(&w, kStoragePermanent);
    });
    GxContentBinaryReader reader(bytes.data(), u32(bytes.size()), false);
    now.variables.Read(reader);
    return now;
}

GxPersistFile::MergeResult GxUserDataPerman::MergeFrom(const GxString& path, bool held) {
    using Result = GxPersistFile::MergeResult;
    GxBinBuffer buffer;
    // Known only to tell a file that could not be read from one that would
    // not load.
    GxPersistFile::KnownFiles seen;
    std::unique_ptr<GxContentReaderBase> reader = GxPersistFile::Open(path, &buffer, "TPD", "BPD", kSaveWho, &seen);
    // NotRead tells the caller the file stands but its bytes were not read, as against one read
    // and found damaged.
    if (!reader && seen.IsNotRead(path)) return Result::NotRead;
    // A fresh instance on the same core, so the other's tables do not mix with this copy's.
    GxUserDataPerman theirs(m_Core);
    Stored stored;
    if (!reader || !theirs.ReadTables(*reader)) return Result::Unreadable;
    stored.extraOption = theirs.m_ExtraOption;
    // Without a script nothing stands between the tables and the modules' data.
    if (Scripted() && (!stored.variables.Read(*reader) || reader->GetErrorCount() != 0)) return Result::Unreadable;
    // The bytes not yet read are the modules' data, taken from the buffer's end; min keeps the
    // slice inside the buffer.
    const u32 rest = std::min(reader->GetRemainingBytes(), buffer.GetSize());
    const std::vector<u8> theirModules(buffer.GetData() + (buffer.GetSize() - rest), buffer.GetData() + buffer.GetSize());
    if (held) {
        // What both hold is all they can be said to have agreed on: a bit
        // either set stays set, and a variable either holds otherwise is one
        // both changed.
        m_Base = Stored{};
        // Example: mine 0110 and theirs 0011 give base 0010; the merge below then yields 0111, the
        // union.
        m_Base.extraOption.m_Bits = m_ExtraOption.m_Bits & stored.extraOption.m_Bits;
    }

    // Flags only ever grow: whatever either copy set stands.
    bool added = false;
    for (const auto& [key, words] : theirs.m_ReadedMessageFlags)
        added |= GxMergeFlagWords(m_ReadedMessageFlags[key], words);
    for (const auto& [key, words] : theirs.m_SelectedMenuFlags)
        added |= GxMergeFlagWords(m_SelectedMenuFlags[key], words);
    for (const GxString& label : theirs.m_PassedReplayLabels) added |= m_PassedReplayLabels.insert(label).second;
    for (const auto& [name, value] : theirs.m_ShowedCGFlags) added |= m_ShowedCGFlags.emplace(name, value).second;
    // An extra option is set and cleared: each bit is this copy's where this
    // copy changed it, the other's elsewhere.
    const u32 mine = m_ExtraOption.m_Bits, changed = mine ^ m_Base.extraOption.m_Bits;
    m_ExtraOption.m_Bits = (mine & changed) | (stored.extraOption.m_Bits & ~changed);
    added |= m_ExtraOption.m_Bits != mine;

    const Stored now = Current();
    GxMoaStoredVariables taken;
    GxString both;
    for (const auto& [key, record] : stored.variables.m_Records) {
        const auto own = now.variables.m_Records.find(key);
        const auto base = m_Base.variables.m_Records.find(key);
        const auto same = [](const GxMoaVariableSet& a, const GxMoaVariableSet& b) {
            return a.m_Scope == b.m_Scope && a.m_Value.SameAs(b.m_Value);
        };
        // Both already agree: nothing to take and no conflict.
        if (own != now.variables.m_Records.end() && same(own->second, record)) continue;
        // Example with base x=1: own 1 and theirs 2 takes 2; own 3 and theirs 1 keeps 3 quietly;
        // own 3 and theirs 2 keeps 3 and names x in both. A variable only this copy holds is never
        // visited, so it stays.
        const bool ownUnchanged = own == now.variables.m_Records.end() ||
                                  (base != m_Base.variables.m_Records.end() && same(base->second, own->second));
        const bool theirsUnchanged = base != m_Base.variables.m_Records.end() && same(base->second, record);
        if (ownUnchanged) taken.m_Records.emplace(key, record);
        else if (!theirsUnchanged) both += (both.empty() ? u"" : u",") + key.name;
    }
    // taken has records only when stored variables were read, which needs both script objects, so
    // the calls below have them.
    if (!taken.m_Records.empty()) {
        const std::vector<u8> bytes = Serialized([&](GxContentWriterBase& w) { taken.Write(w); });
        GxContentBinaryReader section(bytes.data(), u32(bytes.size()), true);
        // Both read from one section, in the order Current writes them.
        g_pMoa()->ReadVariables(&section, kStoragePermanent);
        g_pMoaMainWorker()->ReadVariables(&section, kStoragePermanent);
    }
    // The modules' data is theirs to merge; this copy's is written, and the
    // other's file kept, where the two differ (a text file's always, where
    // either holds any).
    GxCoreBase* core = Core();
    const std::vector<u8> ownModules =
        core ? Serialized([&](GxContentWriterBase& w) { core->CallModulesWritePermanent(&w); }) : std::vector<u8>();
    // The head byte tells the text form ("TPD") from the binary. Text bytes cannot be compared, so
    // any module data on either side counts as a difference.
    const bool text = buffer.GetHeadByte() == 'T';
    const u32 left = reader->PeekValueType();
    const bool theirsLeft = left != kGxValEndOfData && left != 0;
    const bool modulesDiffer = text ? theirsLeft || !ownModules.empty() : theirModules != ownModules;
    added |= !taken.m_Records.empty();
    // The other's values become the base: the next merge counts as changed only what differs from
    // them.
    m_Base = std::move(stored);
    // HadItAll: the other file added nothing, left no conflict, and its module data matches.
    if (!added && both.empty() && !modulesDiffer) return Result::HadItAll;
    // A held one's line waits for its write: it names where the merge went.
    if (!held) GxWriteErrorLog(u"%s/他のコピーが書き込んだ内容を合わせました(%s)\n", kSaveWho, path);
    if (both.empty() && !modulesDiffer) return Result::Merged;
    GxWriteErrorLog(u"%s/両方のコピーが変更した値はこのコピーのものを書き込みます(%s%s)\n", kSaveWho, both,
                    modulesDiffer ? (both.empty() ? u"modules" : u",modules") : u"");
    return Result::PartlyMerged;
}

// Reads into the maps as they stand. A repeated picture name takes its last value, while a
// repeated flag key keeps its first. False at the first value that cannot be read, keeping what
// came before.
bool GxUserDataPerman::ReadTables(GxContentReaderBase& r) {
    if (!ReadFlagMap(r, "m_ReadedMessageFlags", &m_ReadedMessageFlags)) return false;
    if (!ReadFlagMap(r, "m_SelectedMenuFlags", &m_SelectedMenuFlags)) return false;
    u32 count = 0;
    if (!GxPersistFile::ReadCount(r, "m_PassedReplayLabels", GxPersistFile::kMinValueBytes, kWho, &count)) return false;
    for (u32 i = 0; i < count; ++i) {
        GxString label;
        if (!r.Read("Key", &label)) return false;
        m_PassedReplayLabels.insert(std::move(label));
    }
    if (!GxPersistFile::ReadCount(r, "m_ShowedCGFlags", GxPersistFile::kMinValueBytes, kWho, &count)) return false;
    for (u32 i = 0; i < count; ++i) {
        GxString key;
        s32 value = 0;
        if (!r.Read("Key", &key) || !r.Read("Value", &value)) return false;
        m_ShowedCGFlags[std::move(key)] = value;
    }
    return r.Read("m_ExtraOption", &m_ExtraOption);
}

// The base is taken after the load, so a held file's merge compares against what was just read.
// The result is LoadFile's, not the merge's.
bool GxUserDataPerman::Load(const GxString& path) {
    const bool loaded = LoadFile(path);
    m_Base = Current();
    MergeHeldAtStart(path);
    return loaded;
}

void GxUserDataPerman::MergeHeldAtStart(const GxString& path) {
    using Result = GxPersistFile::MergeResult;
    if (m_HeldAtStart.empty()) return;
    // Moved out and cleared, so the list is empty whatever state the move leaves; the held files
    // are handled only here.
    std::vector<psys::held_file> held = std::move(m_HeldAtStart);
    m_HeldAtStart.clear();
    std::vector<Result> results;
    bool write = false, merged = false;
    for (const psys::held_file& file : held) {
        results.push_back(MergeFrom(GxFromUtf8(file.path), true));
        // A write is needed once any file brought something in or could not be read whole. Files
        // already fully held, or not read at all, need none.
        write = write || (results.back() != Result::HadItAll && results.back() != Result::NotRead);
        merged = merged || results.back() == Result::Merged || results.back() == Result::PartlyMerged;
    }
    // Until the merged file stands, the held ones are where their contents
    // are on the disk: they stay held if it cannot be written. Where the
    // file cannot be read yet, the merged one stands held beside it, and
    // holds theirs as well as it would at the name.
    const GxString beside = m_Known.Beside(path);
    const bool saved = write && Save(path, true);
    // Returns when the write failed and no merged file was kept beside the name. The held files
    // then stay as the only copies of their contents.
    if (write && !saved && m_Known.Beside(path) == beside) return;
    if (merged) GxWriteErrorLog(u"%s/残されていた内容を合わせました(%s)\n", kSaveWho, saved ? path : m_Known.Beside(path));
    for (size_t i = 0; i < held.size(); ++i) {
        // Only files whose contents are now fully in the merged file are dropped.
        if (results[i] == Result::HadItAll || results[i] == Result::Merged) {
            psys::drop_held(held[i]);
            continue;
        }
        // One that could not be read waits, held, for the next start's merge.
        if (results[i] == Result::NotRead) {
            GxWriteErrorLog(u"%s/読み込めなかったファイルは次の起動で合わせるため、%sのまま残しました\n", kWho,
                            GxFromUtf8(held[i].path));
            continue;
        }
        // Unreadable and partly merged files are kept aside by KeepHeld; the flag says which of
        // the two.
        GxPersistFile::KeepHeld(held[i], results[i] == Result::Unreadable, kWho);
    }
}

bool GxUserDataPerman::LoadFile(const GxString& path) {
    GxBinBuffer buffer;
    // Opening records how the file stands in m_Known, which the next Save relies on.
    std::unique_ptr<GxContentReaderBase> reader = GxPersistFile::Open(path, &buffer, "TPD", "BPD", kWho, &m_Known);
    if (!reader) return false;
    // The tables are emptied only once the file opened, so a missing or foreign file leaves them
    // as they were. m_ExtraOption is not cleared; ReadTables overwrites it.
    m_ReadedMessageFlags.clear();
    m_SelectedMenuFlags.clear();
    m_PassedReplayLabels.clear();
    m_ShowedCGFlags.clear();
    bool whole = ReadTables(*reader);
    bool modulesOk = true;
    // The script and modules are read only after whole tables, since their values follow the
    // tables in step.
    if (whole) {
        if (g_pMoa()) g_pMoa()->ReadVariables(reader.get(), kStoragePermanent);
        if (g_pMoaMainWorker()) g_pMoaMainWorker()->ReadVariables(reader.get(), kStoragePermanent);
        GxCoreBase* core = Core();
        modulesOk = !core || core->CallModulesReadPermanent(reader.get());
        // Bytes after the last value are no damage: whatever wrote them, the
        // data itself was read whole.
        whole = reader->GetErrorCount() == 0;
    }
    if (!whole)
        GxWriteErrorLog(u"GxUserDataPerman::Load/ファイルの一部を読み込めませんでした。読めた部分から始めます(%s)\n", path);
    // A file not read whole is marked unread in m_Known, so a later save treats it as one that
    // would not load and keeps it.
    if (!whole || !modulesOk) m_Known.MarkUnread(path);
    return whole && modulesOk;
}
