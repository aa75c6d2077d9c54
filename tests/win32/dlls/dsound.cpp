// A fake DirectSound 8 for the test programs and the stand-in game: Wine has no sound device here,
// and a real device could not tell a test what it was asked to do. Loaded in place of Wine's own
// dsound.dll (WINEDLLOVERRIDES "dsound=n" and this file built as dsound.dll beside the programs),
// it exports DirectSoundCreate8 at ordinal 11 as the real library does, keeps buffers in memory and
// writes every call into a record that FakeDirectSoundGetRecord hands out
// (tests/win32/dlls/FakeDirectSoundRecord.h). Only what the modules use is implemented; everything
// else answers E_NOTIMPL.

#include <windows.h>
#include <dsound.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "tests/win32/dlls/FakeDirectSoundRecord.h"

namespace {

using fakedsound::BufferRecord;
using fakedsound::Call;

constexpr GUID kUnknownIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kBufferIid = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID kBuffer8Iid = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
constexpr GUID kDirectSoundIid = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
constexpr GUID kDirectSound8Iid = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};

// Shared by every device and buffer. A buffer's volume, position and playing state live only here,
// in its table entry, and not in the object, so clearing the record also clears what a living
// buffer would report.
fakedsound::Record record;
// Read at the moment of each call, so a setting affects objects that already exist. Zero in a
// field turns that failure off.
fakedsound::Failures failures;

// The count goes on rising after the table is full, so a reader must stop at the smaller of
// callCount and kMaxCalls: call 8193 raises the count to 8193 and stores nothing.
void Note(Call call, std::uint32_t buffer, std::int32_t value) {
    if (record.callCount < fakedsound::kMaxCalls) record.calls[record.callCount] = {call, buffer, value};
    ++record.callCount;
}

// The record of a buffer, or a scratch record once the table is full.
BufferRecord& RecordOf(std::uint32_t id) {
    static BufferRecord overflow;
    // Ids start at 1: id 1 is entry 0, id 256 is entry 255, and id 257 gets the scratch entry,
    // which all later buffers share. Callers can therefore write through the reference without
    // checking the id.
    return id >= 1 && id <= fakedsound::kMaxBuffers ? record.buffers[id - 1] : overflow;
}

bool SameGuid(REFIID a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// QueryInterface of an object that answers IUnknown and the two ids of its interface.
template <typename Object>
HRESULT QueryOwnInterface(Object* self, REFIID iid, void** out, const GUID& plainIid, const GUID& version8Iid) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The out pointer is already null here, so a refused caller is never left with a stale one.
    if (!SameGuid(iid, kUnknownIid) && !SameGuid(iid, plainIid) && !SameGuid(iid, version8Iid)) return E_NOINTERFACE;
    // The pointer handed out counts as a reference of its own, which the caller must release.
    self->AddRef();
    *out = self;
    return S_OK;
}

// A buffer object holds only its id, its reference count and a share of the sample bytes;
// everything a test can observe goes to its record entry. No clock runs: a buffer stays playing
// until Stop or its last Release.
class FakeBuffer final : public IDirectSoundBuffer8 {
public:
    // Raising buffersCreated gives the new id, so the first buffer after a reset is number 1.
    FakeBuffer(std::shared_ptr<std::vector<std::uint8_t>> data, const BufferRecord& shape, std::uint32_t original)
        : data_(std::move(data)), id_(++record.buffersCreated) {
        ++record.buffersLive;
        BufferRecord& mine = RecordOf(id_);
        // The whole shape is copied first, then the fields that belong to one buffer are
        // overwritten. sampleHash is left as copied: zero for a buffer made from a description,
        // the source's current hash for a duplicate.
        mine = shape;
        mine.id = id_;
        mine.original = original;
        mine.released = 0;
        mine.playing = 0;
        mine.looping = 0;
        mine.volume = 0;
        mine.position = 0;
        mine.plays = 0;
        mine.stops = 0;
    }

    std::uint32_t Id() const { return id_; }
    const std::shared_ptr<std::vector<std::uint8_t>>& Data() const { return data_; }

    STDMETHOD_(HRESULT, QueryInterface)(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, out, kBufferIid, kBuffer8Iid);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --references_;
        // The record is updated before the delete because id_ is gone afterwards, and the result
        // comes from a local for the same reason. The sample bytes survive as long as another
        // duplicate still holds them.
        if (left == 0) {
            RecordOf(id_).released = 1;
            RecordOf(id_).playing = 0;
            --record.buffersLive;
            Note(fakedsound::kReleaseBuffer, id_, 0);
            delete this;
        }
        return left;
    }

    STDMETHOD(GetCaps)(LPDSBCAPS) override { return E_NOTIMPL; }
    // Both cursors report the same stored position, which changes only through SetCurrentPosition.
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override {
        if (play != nullptr) *play = RecordOf(id_).position;
        if (write != nullptr) *write = RecordOf(id_).position;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG volume) override {
        if (volume == nullptr) return E_POINTER;
        *volume = RecordOf(id_).volume;
        return DS_OK;
    }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD status) override {
        if (status == nullptr) return E_POINTER;
        const BufferRecord& mine = RecordOf(id_);
        *status = (mine.playing ? DSBSTATUS_PLAYING : 0) | (mine.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                    LPDWORD secondBytes, DWORD flags) override {
        // Noted before the checks, so a refused lock is recorded too. The value is the caller's
        // own argument, even when the entire-buffer flag replaces it below.
        Note(fakedsound::kLock, id_, static_cast<std::int32_t>(bytes));
        const DWORD size = static_cast<DWORD>(data_->size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        // The offset is tested first so that size - offset cannot wrap below zero. With size 100
        // and offset 90, a lock of 20 bytes is refused because only 10 remain; it does not
        // continue at the start.
        if (first == nullptr || firstBytes == nullptr || offset > size || bytes > size - offset || bytes == 0) {
            return DSERR_INVALIDPARAM;
        }
        // Compared with the size of the whole buffer, not with the bytes this lock asks for.
        if (failures.lockBytes != 0 && failures.lockBytes == size) return DSERR_BUFFERLOST;
        std::uint8_t* start = data_->data() + offset;
        const DWORD split = failures.splitLockAt;
        // The split counts from the start of the locked range and must fall inside it: at 100, a
        // lock of 300 bytes becomes 100 and 200, while a lock of 100 stays whole. A caller that
        // passes no second part gets a single one.
        if (split != 0 && split < bytes && second != nullptr && secondBytes != nullptr) {
            *first = start;
            *firstBytes = split;
            *second = start + split;
            *secondBytes = bytes - split;
            return DS_OK;
        }
        *first = start;
        *firstBytes = bytes;
        if (second != nullptr) *second = nullptr;
        if (secondBytes != nullptr) *secondBytes = 0;
        return DS_OK;
    }
    // The position stays where it was. Playing again while already playing counts as another play,
    // and the latest flags decide whether it loops.
    STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override {
        Note(fakedsound::kPlay, id_, static_cast<std::int32_t>(flags));
        BufferRecord& mine = RecordOf(id_);
        mine.playing = 1;
        mine.looping = (flags & DSBPLAY_LOOPING) ? 1 : 0;
        ++mine.plays;
        return DS_OK;
    }
    STDMETHOD(SetCurrentPosition)(DWORD position) override {
        Note(fakedsound::kSetPosition, id_, static_cast<std::int32_t>(position));
        // A position equal to the size is already past the last byte. The attempt has been noted
        // either way.
        if (position >= data_->size()) return DSERR_INVALIDPARAM;
        RecordOf(id_).position = position;
        return DS_OK;
    }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    STDMETHOD(SetVolume)(LONG volume) override {
        Note(fakedsound::kSetVolume, id_, volume);
        // Volume works only if the description asked for it; a duplicate has the same flags as its
        // source.
        if ((RecordOf(id_).flags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        RecordOf(id_).volume = volume;
        return DS_OK;
    }
    STDMETHOD(SetPan)(LONG) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHOD(SetFrequency)(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    // The position is kept, and a stop counts even when nothing was playing.
    STDMETHOD(Stop)() override {
        Note(fakedsound::kStop, id_, 0);
        RecordOf(id_).playing = 0;
        RecordOf(id_).looping = 0;
        ++RecordOf(id_).stops;
        return DS_OK;
    }
    STDMETHOD(Unlock)(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override {
        // A null part adds nothing, whatever size comes with it; a lock split into 100 and 200
        // bytes adds up to 300.
        const std::uint32_t written = (first != nullptr ? firstBytes : 0) + (second != nullptr ? secondBytes : 0);
        Note(fakedsound::kUnlock, id_, static_cast<std::int32_t>(written));
        // Duplicates share these bytes, so the hash goes to the buffer that was locked.
        RecordOf(id_).sampleHash = fakedsound::HashBytes(data_->data(), static_cast<std::uint32_t>(data_->size()));
        return DS_OK;
    }
    STDMETHOD(Restore)() override { return DS_OK; }
    STDMETHOD(SetFX)(DWORD, LPDSEFFECTDESC, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(AcquireResources)(DWORD, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetObjectInPath)(REFGUID, DWORD, REFGUID, LPVOID*) override { return E_NOTIMPL; }

private:
    // Private, so that only Release can end the object.
    ~FakeBuffer() = default;

    std::shared_ptr<std::vector<std::uint8_t>> data_;
    std::uint32_t id_;
    // The first reference belongs to whoever asked for the buffer.
    ULONG references_ = 1;
};

// The device keeps no list of its buffers, and they do not point back to it, so either may be
// released first.
class FakeDevice final : public IDirectSound8 {
public:
    FakeDevice() {
        ++record.devicesCreated;
        ++record.devicesLive;
    }

    STDMETHOD_(HRESULT, QueryInterface)(REFIID iid, void** out) override {
        return QueryOwnInterface(this, iid, out, kDirectSoundIid, kDirectSound8Iid);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --references_;
        if (left == 0) {
            --record.devicesLive;
            Note(fakedsound::kReleaseDevice, 0, 0);
            delete this;
        }
        return left;
    }

    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC description, LPLPDIRECTSOUNDBUFFER out, IUnknown* outer) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (description == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
        // The buffer id is 0 because no buffer exists yet, and a description refused below is
        // still recorded.
        Note(fakedsound::kCreateBuffer, 0, static_cast<std::int32_t>(description->dwFlags));
        if (description->dwSize != sizeof(DSBUFFERDESC) || description->lpwfxFormat == nullptr ||
            description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX) {
            return DSERR_INVALIDPARAM;
        }
        // SetCooperativeLevel must have succeeded on this device before it makes buffers.
        if (!cooperative_) return DSERR_PRIOLEVELNEEDED;
        const WAVEFORMATEX& format = *description->lpwfxFormat;
        BufferRecord shape{};
        shape.flags = description->dwFlags;
        shape.bytes = description->dwBufferBytes;
        shape.channels = format.nChannels;
        shape.sampleRate = format.nSamplesPerSec;
        shape.bitsPerSample = format.wBitsPerSample;
        // Up to 256 MiB: a failed allocation is the device's answer, never an exception into the caller.
        std::shared_ptr<std::vector<std::uint8_t>> data;
        try {
            data = std::make_shared<std::vector<std::uint8_t>>(description->dwBufferBytes, std::uint8_t{0});
        } catch (...) {
            return DSERR_OUTOFMEMORY;
        }
        auto* buffer = new (std::nothrow) FakeBuffer(std::move(data), shape, 0);
        if (buffer == nullptr) return DSERR_OUTOFMEMORY;
        *out = reinterpret_cast<IDirectSoundBuffer*>(buffer);
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (original == nullptr) return DSERR_INVALIDPARAM;
        // Only this library's buffers reach here: the modules duplicate what this device made.
        auto* source = reinterpret_cast<FakeBuffer*>(original);
        const BufferRecord shape = RecordOf(source->Id());
        // Matched against the source's size. The failure is noted with buffer id 0, since no
        // duplicate was made.
        if (failures.duplicateBytes != 0 && failures.duplicateBytes == shape.bytes) {
            Note(fakedsound::kDuplicateBuffer, 0, static_cast<std::int32_t>(source->Id()));
            return DSERR_OUTOFMEMORY;
        }
        // The duplicate shares the source's bytes, so a write through either shows in both. A
        // duplicate of a duplicate names its direct source as the original.
        auto* buffer = new (std::nothrow) FakeBuffer(source->Data(), shape, source->Id());
        if (buffer == nullptr) return DSERR_OUTOFMEMORY;
        // Noted after construction, because the new id is not known earlier.
        Note(fakedsound::kDuplicateBuffer, buffer->Id(), static_cast<std::int32_t>(source->Id()));
        *out = reinterpret_cast<IDirectSoundBuffer*>(buffer);
        return DS_OK;
    }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD level) override {
        Note(fakedsound::kSetCooperativeLevel, 0, static_cast<std::int32_t>(level));
        // A refused level is noted but not stored, and the device's readiness to make buffers does
        // not change.
        if (failures.cooperativeLevel != 0) return DSERR_INVALIDPARAM;
        record.cooperativeLevel = level;
        cooperative_ = true;
        return DS_OK;
    }
    STDMETHOD(Compact)() override { return DS_OK; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(VerifyCertification)(LPDWORD) override { return E_NOTIMPL; }

private:
    ~FakeDevice() = default;

    ULONG references_ = 1;
    bool cooperative_ = false;
};

}  // namespace

extern "C" HRESULT WINAPI DirectSoundCreate8(LPCGUID, LPDIRECTSOUND8* out, LPUNKNOWN outer) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    // Calls refused above leave no trace; one that fails by request below is noted but does not
    // raise devicesCreated.
    Note(fakedsound::kCreateDevice, 0, 0);
    if (failures.createDevice != 0) return DSERR_NODRIVER;
    auto* device = new (std::nothrow) FakeDevice();
    if (device == nullptr) return DSERR_OUTOFMEMORY;
    *out = device;
    return DS_OK;
}

// This is the live record, not a snapshot: later calls change what the pointer shows.
extern "C" const fakedsound::Record* FakeDirectSoundGetRecord() {
    return &record;
}

extern "C" void FakeDirectSoundReset(const fakedsound::Failures* newFailures) {
    // Ids start again at 1. A buffer still alive would lose its entry, and its release would take
    // the unsigned buffersLive from 0 to 4294967295.
    std::memset(&record, 0, sizeof(record));
    // The settings are copied, so the caller's struct need not outlive the call.
    failures = newFailures != nullptr ? *newFailures : fakedsound::Failures{};
}
