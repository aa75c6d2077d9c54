/*
 * Implements the sound seam on DirectSound 8: the system opens a device, the device makes voices,
 * and a voice forwards its calls to one secondary buffer. Opening resolves the creation function
 * from the library, creates the device and ties it to the game's window. A first voice is then
 * created, locked and filled from samples, and further voices duplicate it. Each device or voice
 * owns one COM reference, taken through Attach and dropped in its destructor, so an early return
 * after Attach releases what was made.
 */
#include "weaponlib/sound/DirectSoundWin32.h"

#include <dsound.h>

#include "weaponlib/sound/GameWindow.h"
#include "weaponlib/sound/WaveFileWin32.h"

namespace weaponlib {

namespace {

using DirectSoundCreate8Function = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);

constexpr WORD kDirectSoundCreate8Ordinal = 11;
// IID_IDirectSoundBuffer8, spelled out so that no GUID library has to be linked.
constexpr GUID kDirectSoundBuffer8Iid = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};

// The 36 bytes are five 4-byte fields and a 16-byte GUID. That holds only with 32-bit pointers, so
// a 64-bit build stops here.
static_assert(sizeof(DSBUFFERDESC) == 36, "DirectSound 8 buffer descriptor");

// Takes the IDirectSoundBuffer8 face of a new buffer and drops the plain one.
IDirectSoundBuffer8* ToBuffer8(IDirectSoundBuffer* plain) {
    IDirectSoundBuffer8* buffer = nullptr;
    const HRESULT result = plain->QueryInterface(kDirectSoundBuffer8Iid, reinterpret_cast<void**>(&buffer));
    // QueryInterface has added a reference of its own if it succeeded, so the plain one goes
    // either way; after a failure this frees the buffer.
    plain->Release();
    return SUCCEEDED(result) ? buffer : nullptr;
}

// Apart from the destructor, the methods use buffer_ unchecked, so a voice must not be handed out
// until Attach has given it a buffer that is not null.
class DirectSoundVoice final : public SoundVoice {
public:
    DirectSoundVoice() = default;
    ~DirectSoundVoice() override {
        if (buffer_ != nullptr) buffer_->Release();
    }
    DirectSoundVoice(const DirectSoundVoice&) = delete;
    DirectSoundVoice& operator=(const DirectSoundVoice&) = delete;

    // Takes over the caller's reference without adding one, and does not release a buffer attached
    // earlier, so call it once per voice.
    void Attach(IDirectSoundBuffer8* buffer) { buffer_ = buffer; }
    IDirectSoundBuffer8* Buffer() const { return buffer_; }

    bool IsIdle() override {
        DWORD status = 0;
        // A looping buffer carries the playing flag too, and a failed query reads as busy, so
        // neither is taken for a free voice.
        return SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) == 0;
    }
    void Stop() override { buffer_->Stop(); }
    void Rewind() override { buffer_->SetCurrentPosition(0); }
    // Without the looping flag the buffer stops by itself at its end, after which IsIdle finds it
    // free again.
    bool Start(bool loop) override { return SUCCEEDED(buffer_->Play(0, 0, loop ? DSBPLAY_LOOPING : 0)); }
    void SetVolume(std::int32_t volume) override { buffer_->SetVolume(volume); }
    void SetPan(std::int32_t pan) override { buffer_->SetPan(pan); }

private:
    IDirectSoundBuffer8* buffer_ = nullptr;
};

// Both ways of making a voice go through device_ unchecked, so Attach must come before either.
class DirectSoundDevice final : public SoundDevice {
public:
    DirectSoundDevice() = default;
    ~DirectSoundDevice() override {
        if (device_ != nullptr) device_->Release();
    }
    DirectSoundDevice(const DirectSoundDevice&) = delete;
    DirectSoundDevice& operator=(const DirectSoundDevice&) = delete;

    void Attach(IDirectSound8* device) { device_ = device; }
    IDirectSound8* Device() const { return device_; }

    std::unique_ptr<SoundVoice> CreateVoice(const WaveFormat& format, std::span<const std::uint8_t> samples,
                                            const SoundVoiceOptions& options) override {
        // DirectSound refuses sizes outside these limits, and the upper one also keeps the cast to
        // DWORD below from losing bits.
        if (samples.size() < DSBSIZE_MIN || samples.size() > DSBSIZE_MAX) return nullptr;
        const DWORD bytes = static_cast<DWORD>(samples.size());
        auto voice = std::make_unique<DirectSoundVoice>();
        WAVEFORMATEX waveFormat = ToWaveFormatEx(format);
        DSBUFFERDESC description{};
        description.dwSize = sizeof(description);
        // Control over volume and pan has to be asked for at creation: on a buffer without the pan
        // flag SetPan fails, and the voice ignores that result.
        description.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | (options.panControl ? DSBCAPS_CTRLPAN : 0);
        description.dwBufferBytes = bytes;
        description.lpwfxFormat = &waveFormat;
        IDirectSoundBuffer* plain = nullptr;
        if (FAILED(device_->CreateSoundBuffer(&description, &plain, nullptr)) || plain == nullptr) return nullptr;
        voice->Attach(ToBuffer8(plain));
        // ToBuffer8 has already released the plain buffer whatever the outcome, so nothing is left
        // to free here.
        if (voice->Buffer() == nullptr) return nullptr;

        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0;
        DWORD secondBytes = 0;
        // The lock starts at offset 0 and spans the whole buffer, so the bytes normally lie in the
        // first part; the second serves a lock that wraps round the end.
        if (FAILED(voice->Buffer()->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0))) return nullptr;
        const LockedCopy copied = CopyToLockedParts(samples, first, firstBytes, second, secondBytes);
        voice->Buffer()->Unlock(first, copied.firstBytes, second, copied.secondBytes);
        return voice;
    }

    std::unique_ptr<SoundVoice> Duplicate(SoundVoice& original) override {
        // Only a voice of this class has a DirectSound buffer to duplicate; another implementation
        // of SoundVoice gives null.
        auto* source = dynamic_cast<DirectSoundVoice*>(&original);
        if (source == nullptr || source->Buffer() == nullptr) return nullptr;
        auto voice = std::make_unique<DirectSoundVoice>();
        // IDirectSoundBuffer8's table begins with IDirectSoundBuffer's, as COM lays it out.
        auto* sourceBuffer = reinterpret_cast<IDirectSoundBuffer*>(source->Buffer());
        IDirectSoundBuffer* plain = nullptr;
        if (FAILED(device_->DuplicateSoundBuffer(sourceBuffer, &plain)) || plain == nullptr) return nullptr;
        voice->Attach(ToBuffer8(plain));
        if (voice->Buffer() == nullptr) return nullptr;
        return voice;
    }

private:
    IDirectSound8* device_ = nullptr;
};

// Asks for the length first and converts second. With -1 as the input length both counts include
// the terminator: "a.wav" gives 6, and the string is cut back to 5. A count of 1 means empty text
// and 0 a failure, and both return an empty string.
std::string ToAnsi(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(bytes - 1));
    return out;
}

// Closes the search on every way out of the listing, including an exception while an entry is
// being added. A search that never opened has nothing to close.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

class DirectSoundSystemImpl final : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> OpenDevice() override {
        // The step through a plain function pointer keeps compilers from warning about a cast
        // between unlike function types.
        auto create = reinterpret_cast<DirectSoundCreate8Function>(
            reinterpret_cast<void (*)()>(ResolveDirectSoundCreate8()));
        if (create == nullptr) return nullptr;
        auto device = std::make_unique<DirectSoundDevice>();
        IDirectSound8* directSound = nullptr;
        if (FAILED(create(nullptr, &directSound, nullptr)) || directSound == nullptr) return nullptr;
        // Attached before the cooperative level is set, so that a failure there still releases the
        // device.
        device->Attach(directSound);
        if (FAILED(directSound->SetCooperativeLevel(FindGameWindow(), DSSCL_NORMAL))) return nullptr;
        return device;
    }

    bool ListFolder(const std::wstring& folder, std::vector<SoundFolderFile>& files) override {
        std::wstring base = folder;
        // Either separator is accepted at the end. An empty folder gets none, so the pattern is
        // then just "*" and lists the current directory.
        if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
        WIN32_FIND_DATAW data{};
        FindHandle find(FindFirstFileExW((base + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, 0));
        if (find.get() == INVALID_HANDLE_VALUE) return false;
        do {
            const std::wstring_view name(data.cFileName);
            if (name == L"." || name == L"..") continue;
            SoundFolderFile file;
            file.fileName = data.cFileName;
            file.path = base + file.fileName;
            file.bankName = ToAnsi(data.cFileName);
            // Directories and devices stay in the list with the flag off; leaving them out is up
            // to the caller.
            file.regularFile = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
            files.push_back(std::move(file));
        } while (FindNextFileW(find.get(), &data));
        // The error is read before FindHandle closes the search, which could change it. Only
        // running out of entries is success; a listing broken off midway returns false with files
        // partly filled.
        return GetLastError() == ERROR_NO_MORE_FILES;
    }

    bool ReadWave(const std::wstring& path, const WaveFileRules& rules, WaveFormat& format,
                  std::vector<std::uint8_t>& samples) override {
        return ReadWaveFile(path.c_str(), rules, format, samples);
    }
};

// EnumWindows calls this once per top-level window, and context carries the address of the
// GameWindowChoice in FindGameWindow.
BOOL CALLBACK ConsiderWindow(HWND window, LPARAM context) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    WindowCandidate candidate;
    candidate.handle = reinterpret_cast<std::uintptr_t>(window);
    candidate.processId = processId;
    candidate.visible = IsWindowVisible(window) != FALSE;
    candidate.owned = GetWindow(window, GW_OWNER) != nullptr;
    reinterpret_cast<GameWindowChoice*>(context)->Consider(candidate);
    // Going on after a match matters, because a window without an owner may still follow an owned
    // one and is preferred.
    return TRUE;
}

}  // namespace

SoundSystem& DirectSoundSystem() {
    static DirectSoundSystemImpl system;
    return system;
}

FARPROC ResolveDirectSoundCreate8() {
    // Loaded once and kept: buffers made from it may live until the process ends.
    static HMODULE library = LoadLibraryW(L"DSOUND.dll");
    // The static is set once, so a failed load is remembered too and later calls return null
    // without trying again.
    if (library == nullptr) return nullptr;
    // MAKEINTRESOURCEA puts the number where the name's address would go, which is how
    // GetProcAddress tells an ordinal from a name.
    return GetProcAddress(library, MAKEINTRESOURCEA(kDirectSoundCreate8Ordinal));
}

HWND FindGameWindow() {
    GameWindowChoice choice(GetCurrentProcessId());
    // EnumWindows returns only after its last callback, so the address of a local may be passed.
    EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&choice));
    return reinterpret_cast<HWND>(choice.Result(reinterpret_cast<std::uintptr_t>(GetForegroundWindow())));
}

}  // namespace weaponlib
