// The reload animation's file path through Win32: the game's table opens, sizes and reads a real
// file written here, and the bytes it reads validate as the file that was written.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/fixtures/ReloadIfpWriter.h"
#include "weaponlib/reload/AnimationHost.h"
#include "weaponlib/reload/ReloadIfp.h"

namespace {

// A file in the temp folder that lasts as long as the object. The process id and a counter make up
// its name, so test programs running side by side and several files in one test do not collide.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes) {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"reload-ifp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter_++) + L".ifp";
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        // An empty file counts as written once it is created. WriteFile is skipped because data()
        // of an empty vector may be null; a short write counts as a failure.
        written_ = bytes.empty() ||
                   (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size());
        // Opened with no sharing, so it must be closed before the code under test can open the
        // same path.
        CloseHandle(file);
    }
    // Windows does not delete a file under a handle opened without delete sharing, so a test
    // closes its handle before this object goes out of scope.
    ~TempFile() { DeleteFileW(path_.c_str()); }
    bool Written() const { return written_; }
    const wchar_t* Path() const { return path_.c_str(); }

private:
    static inline int counter_ = 0;
    std::wstring path_;
    bool written_ = false;
};

const weaponlib::AnimationHost& Host() {
    return weaponlib::GameAnimationHost();
}

TEST(ReloadAnimationFile, ReadsAWrittenFileWhole) {
    const auto bytes = fixtures::WriteReloadIfp({});
    TempFile file(bytes);
    ASSERT_TRUE(file.Written());

    weaponlib::FileHandle handle = nullptr;
    std::uint64_t size = 0;
    ASSERT_TRUE(Host().openFile(file.Path(), handle, size));
    // Asserted before the read, because the buffer and the length asked for both come from size.
    ASSERT_EQ(bytes.size(), size);
    std::vector<std::uint8_t> read(static_cast<std::size_t>(size));
    EXPECT_TRUE(Host().readFile(handle, read.data(), static_cast<std::uint32_t>(size)));
    // Nothing is left: a read of one more byte fails instead of returning short.
    std::uint8_t extra = 0;
    EXPECT_FALSE(Host().readFile(handle, &extra, 1));
    Host().closeFile(handle);

    EXPECT_EQ(bytes, read);
    const char* error = nullptr;
    EXPECT_TRUE(weaponlib::ValidateReloadIfp(read.data(), static_cast<std::uint32_t>(read.size()), &error, "vorthen",
                                             "vorthen_reload", 3000, weaponlib::kVorthenGunReloadAnimation));
}

TEST(ReloadAnimationFile, MissingFilesAndFoldersDoNotOpen) {
    weaponlib::FileHandle handle = nullptr;
    std::uint64_t size = 0;
    EXPECT_FALSE(Host().openFile(L"C:\\no-such-folder\\vorthen_reload.ifp", handle, size));
    wchar_t folder[MAX_PATH + 1] = {};
    // This folder is where TempFile writes, so the refusal below is about its being a folder and
    // not about a missing path.
    GetTempPathW(MAX_PATH, folder);
    EXPECT_FALSE(Host().openFile(folder, handle, size));
}

TEST(ReloadAnimationFile, EmptyFileOpensWithSizeZero) {
    TempFile file({});
    ASSERT_TRUE(file.Written());
    weaponlib::FileHandle handle = nullptr;
    // Starts at a value other than 0, so the check below proves that openFile stored the size.
    std::uint64_t size = 99;
    ASSERT_TRUE(Host().openFile(file.Path(), handle, size));
    EXPECT_EQ(0u, size);
    Host().closeFile(handle);
}

}  // namespace
