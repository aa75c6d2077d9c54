/*
 * Checks how settings text is parsed, loaded and written back, with an in-memory folder in place
 * of the Windows file calls. A test fills a FakeFolder, arms failures in it and hands the
 * callbacks from Files() to LoadSettings or WriteSettingsFile, then looks at the files left, the
 * handles still open and the operations recorded. The callbacks point back at their folder, so it
 * must outlive them. SettingsFileState carries the outcome of a load into the next write, which
 * copies a refused file before replacing it. The counter for temporary names is shared by the
 * whole process, so tests work from its current value.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

#include "ombrix/hub/settings/SettingsFile.h"

using namespace std::string_literals;

using namespace ombrix;

namespace {

// An in-memory folder whose every operation can be made to fail once or always.
struct FakeFolder {
    std::map<std::wstring, std::string> files;
    // Handles in use, mapped to their paths. A test finds a leaked handle by checking that this
    // map is empty at the end.
    std::map<FileHandle, std::wstring> open;
    std::map<FileHandle, std::string> pending;  // written, not yet visible until close
    FileHandle nextHandle = 100;
    // An armed answer stays for every later call of that operation, which lets one entry exhaust a
    // whole retry loop.
    std::map<std::string, FileStatus> failures;  // operation name -> answer
    // When set, the operation still reports success but with this byte count. It must not exceed
    // the real length, or the fake would copy past the end of its source.
    std::optional<std::uint32_t> shortWrite;
    std::optional<std::uint32_t> shortRead;
    bool throwOnWrite = false;
    bool throwOnRead = false;
    int closes = 0;
    std::vector<std::string> calls;

    // Records the operation and returns its armed answer, or nothing when it should go on. Most
    // callbacks ask this first, so a failed call is counted but changes no file.
    std::optional<FileStatus> Fail(const std::string& op) {
        calls.push_back(op);
        auto it = failures.find(op);
        if (it == failures.end()) return std::nullopt;
        return it->second;
    }

    // The callbacks capture this folder and read its fields when they run, so a failure armed or
    // cleared after this call still takes effect. Moving or copying the folder would leave them
    // pointing at the old one.
    SettingsFiles Files() {
        SettingsFiles f;
        f.openForRead = [this](const std::wstring& path, FileHandle& h) {
            if (auto r = Fail("open")) return *r;
            // This code makes the loader report Missing instead of Refused.
            if (!files.count(path)) return FileError(kErrorFileNotFound);
            h = nextHandle++;
            open[h] = path;
            return FileOk();
        };
        f.size = [this](FileHandle h, std::uint64_t& size) {
            if (auto r = Fail("size")) return *r;
            // Both lookups throw for a handle that is not open, so a use after close cannot
            // quietly succeed.
            size = files.at(open.at(h)).size();
            return FileOk();
        };
        f.read = [this](FileHandle h, void* buffer, std::uint32_t bytes, std::uint32_t& read) {
            // The throw comes before Fail, so a read that throws leaves no entry in calls.
            if (throwOnRead) throw std::runtime_error("device gone");
            if (auto r = Fail("read")) return *r;
            const std::string& text = files.at(open.at(h));
            read = shortRead ? *shortRead : static_cast<std::uint32_t>(std::min<std::size_t>(bytes, text.size()));
            // There is no file position: each read starts at the first byte, so the loader is
            // expected to fetch the text in one call.
            std::copy(text.begin(), text.begin() + read, static_cast<char*>(buffer));
            return FileOk();
        };
        f.createNew = [this](const std::wstring& path, FileHandle& h) {
            if (auto r = Fail("create")) return *r;
            if (files.count(path)) return FileError(kErrorFileExists);
            // The empty file is visible at once, so a writer that fails later and forgets to clean
            // up is caught by TempFiles.
            files[path] = "";
            h = nextHandle++;
            open[h] = path;
            return FileOk();
        };
        f.write = [this](FileHandle h, const void* data, std::uint32_t bytes, std::uint32_t& written) {
            if (throwOnWrite) throw std::runtime_error("disk gone");
            if (auto r = Fail("write")) return *r;
            written = shortWrite ? *shortWrite : bytes;
            // The text is replaced and not appended to, so the writer has to pass its whole output
            // in a single call.
            files[open.at(h)].assign(static_cast<const char*>(data), written);
            return FileOk();
        };
        f.flush = [this](FileHandle) { return Fail("flush").value_or(FileOk()); };
        f.close = [this](FileHandle h) {
            ++closes;
            // The handle is released before an armed failure is answered, so a failed close still
            // counts as closed and a second attempt would be a mistake.
            open.erase(h);
            return Fail("close").value_or(FileOk());
        };
        // Overwrites the target and drops the source in one step, like a rename over an existing
        // file. On an armed failure both stay as they were.
        f.replace = [this](const std::wstring& from, const std::wstring& to) {
            if (auto r = Fail("replace")) return *r;
            files[to] = files.at(from);
            files.erase(from);
            return FileOk();
        };
        // Refuses a target that exists, which is what sends the writer on to the next backup name.
        f.copyNew = [this](const std::wstring& from, const std::wstring& to) {
            if (auto r = Fail("copy")) return *r;
            if (!files.count(from)) return FileError(kErrorFileNotFound);
            if (files.count(to)) return FileError(kErrorFileExists);
            files[to] = files.at(from);
            return FileOk();
        };
        // Removing a path that is not there succeeds, and this operation takes no armed failure.
        f.remove = [this](const std::wstring& path) {
            calls.push_back("remove");
            files.erase(path);
            return FileOk();
        };
        // A fixed id makes temporary names predictable: the settings path, then ".tmp-4120-" and
        // the counter.
        f.processId = [] { return 4120u; };
        return f;
    }

    // Each comparison adds 0 or 1, so the sum is the number of paths with the temporary mark.
    // Backup names do not contain it.
    std::size_t TempFiles() const {
        std::size_t n = 0;
        for (const auto& [path, text] : files) n += path.find(L".tmp-") != std::wstring::npos;
        return n;
    }
};

// Lets a writer test start from a given load result without running a load. The status matters
// because Refused makes the writer keep a copy first.
SettingsFileState StateWith(SettingsFileStatus status) {
    SettingsFileState state;
    state.status = status;
    return state;
}

const std::wstring kPath = L"C:\\game\\OmbrixWeapons\\settings.ini";

struct Loaded {
    bool ok;
    HubSettings block;
    std::string diagnostics;
    SettingsFileState state;
};

Loaded Load(const std::string& text) {
    FakeFolder folder;
    folder.files[kPath] = text;
    const SettingsFiles files = folder.Files();
    Loaded out{};
    out.block.wheelKey = 1;  // proves the reset to defaults
    out.ok = LoadSettings(files, kPath, out.block, out.diagnostics, out.state);
    return out;
}

}  // namespace

TEST(SettingsValues, ParsersAreStrictAndLeaveTheDestinationOnFailure) {
    std::uint32_t v = 7;
    // Blanks around the number are dropped and a leading zero does not mean octal, so the result
    // is 120 and not 80.
    EXPECT_TRUE(ParseDecimalU32(v, " 0120 "));
    EXPECT_EQ(v, 120u);
    EXPECT_TRUE(ParseDecimalU32(v, "4294967295"));
    EXPECT_EQ(v, 4294967295u);
    // The third text is one above the largest 32-bit value. The destination is put back to 7 for
    // each text, so a partial result written before the failure would show.
    for (const char* bad : {"", "  ", "4294967296", "+1", "-1", "0x78", "1 2", "12a"}) {
        v = 7;
        EXPECT_FALSE(ParseDecimalU32(v, bad)) << bad;
        EXPECT_EQ(v, 7u) << bad;
    }
    std::uint8_t b = 5;
    for (const char* on : {"1", "TRUE", " On ", "true"}) {
        b = 5;
        EXPECT_TRUE(ParseIniBool(b, on));
        EXPECT_EQ(b, 1);
    }
    for (const char* off : {"0", "False", "OFF"}) {
        b = 5;
        EXPECT_TRUE(ParseIniBool(b, off));
        EXPECT_EQ(b, 0);
    }
    b = 5;
    // A word outside the accepted set is an error and not false, and the old value 5 stays.
    EXPECT_FALSE(ParseIniBool(b, "yes"));
    EXPECT_EQ(b, 5);
}

// Many values sit on both sides of a range end: 40 passes and 41 fails, 135 passes and 136 fails,
// 219 passes and 218 fails. The value 82 is a gap inside the letters, since 65 and 90 pass.
TEST(SettingsValues, WheelKeySetRefusesWeaponKeysMouseButtonsAndMenuKeys) {
    for (std::uint32_t k : {8u, 9u, 19u, 20u, 32u, 40u, 44u, 46u, 48u, 65u, 90u, 96u, 120u, 135u, 144u, 145u, 166u,
                            183u, 186u, 192u, 219u, 223u, 226u}) {
        EXPECT_TRUE(IsAllowedWheelKey(k)) << k;
    }
    for (std::uint32_t k : {0u, 1u, 2u, 13u, 16u, 27u, 41u, 43u, 47u, 82u, 118u, 119u, 136u, 146u, 184u, 193u,
                            218u, 224u, 227u, 255u, 256u}) {
        EXPECT_FALSE(IsAllowedWheelKey(k)) << k;
    }
}

TEST(SettingsValues, DiagnosticsStopOnceLongerThan512Characters) {
    std::string d;
    AppendLineDiagnostic(d, 3, "invalid wheelkey");
    AppendLineDiagnostic(d, 9, "expected key=value");
    EXPECT_EQ(d, "Line 3: invalid wheelkey. Line 9: expected key=value.");
    while (d.size() <= 512) AppendLineDiagnostic(d, 10, "invalid inverty");
    // The length is tested before a message is added, so the last one goes in whole and the text
    // may end somewhat above 512. From then on further messages are dropped.
    const std::string full = d;
    AppendLineDiagnostic(d, 11, "invalid inverty");
    EXPECT_EQ(d, full);
    EXPECT_EQ(FormatWindowsError("Cannot replace settings", 5), "Cannot replace settings (Windows error 5).");
    // Code 0 means that the system gave no reason, so the text says so and does not print a zero.
    EXPECT_EQ(FormatWindowsError("Cannot flush settings", 0), "Cannot flush settings (no Windows error code).");
}

// Each row gives a text, its expected messages and a function that builds the expected block from
// defaults, so a row names just the values that change.
TEST(SettingsReader, AppliesTextsLineByLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string diagnostics;
        HubSettings (*expected)();
    };
    // Unknown sections, unknown keys and keys before the first header are skipped without a
    // message. Malformed lines and bad values are reported with their line number, counted from 1.
    const Case cases[] = {
        {"empty", "", "", [] { return HubSettings{}; }},
        {"comments only", "; a\r\n# b\r\n\r\n   \n", "", [] { return HubSettings{}; }},
        {"inline comment and leading zero", "[Controls]\nWheelKey = 0120 ; F9\n", "",
         [] { return HubSettings{}; }},
        {"any case, CR LF, BOM", "\xEF\xBB\xBF[cONTROLS]\r\nINVERTY = TRUE\r\nwheelkey=81\r\n", "",
         [] {
             HubSettings s;
             s.invertY = 1;
             s.wheelKey = 81;
             return s;
         }},
        {"last valid value wins", "[Audio]\nSoundPercent=40\nSoundPercent=101\nZimbleMusicPercent=0\n",
         "Line 3: invalid soundpercent.",
         [] {
             HubSettings s;
             s.soundPercent = 40;
             s.zimbleMusicPercent = 0;
             return s;
         }},
        {"bad wheel keys keep the previous one",
         "[Controls]\nWheelKey=77\nWheelKey=0x78\nWheelKey=+120\nWheelKey=\nWheelKey=0\nWheelKey=82\n",
         "Line 3: invalid wheelkey. Line 4: invalid wheelkey. Line 5: invalid wheelkey. Line 6: invalid wheelkey. "
         "Line 7: invalid wheelkey.",
         [] {
             HubSettings s;
             // The first key is valid, and the five bad lines after it must neither change it nor
             // bring back the default of 120.
             s.wheelKey = 77;
             return s;
         }},
        {"weapon sections", "[weapon.vardelfire]\nenabled=1\nInfiniteMagazine=on\n[Weapon.Nobody]\nEnabled=1\n"
                            "[Ammo]\nEnabled=1\nInfiniteReserve=off\n",
         "",
         [] {
             HubSettings s;
             // Enabled in a weapon section sets custom, and vardelfire is index 5. The same key
             // under Ammo and the section of an unknown weapon have no effect.
             s.weapons[5].custom = 1;
             s.weapons[5].infiniteMagazine = 1;
             s.infiniteReserve = 0;
             return s;
         }},
        {"bad headers stop keys until the next one",
         "[Ammo\nInfiniteReserve=0\n[]\nInfiniteReserve=0\n[   ]\nInfiniteReserve=0\n[Ammo]\nInfiniteMagazine=1\n",
         "Line 1: invalid section header. Line 3: invalid section header.",
         [] {
             HubSettings s;
             // The three InfiniteReserve=0 lines follow headers that name no section, so the
             // reserve keeps its default of 1. The blank name in the third header gives no message
             // but still stops its key.
             s.infiniteMagazine = 1;
             return s;
         }},
        {"keys need a name and an equals sign", "InfiniteReserve=0\n[Ammo]\n=1\nInfiniteReserve\nyes=no\n",
         "Line 3: expected key=value. Line 4: expected key=value.", [] { return HubSettings{}; }},
        {"a refused version resets everything", "[Audio]\nSoundPercent=5\n[General]\nVersion=2\n[Ammo]\n"
                                                "InfiniteReserve=0\n",
         "Line 4: invalid version.", [] { return HubSettings{}; }},
        {"no version line is read normally", "[Ammo]\nInfiniteMagazine=1\n", "",
         [] {
             HubSettings s;
             s.infiniteMagazine = 1;
             return s;
         }},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load(c.text);
        EXPECT_EQ(loaded.diagnostics, c.diagnostics) << c.name;
        // One message is enough for a false result, even though the valid values of that file were
        // applied.
        EXPECT_EQ(loaded.ok, c.diagnostics.empty()) << c.name;
        EXPECT_TRUE(loaded.block == c.expected()) << c.name;
    }
}

TEST(SettingsReader, RefusesWholeFilesAndSaysSo) {
    struct Case {
        const char* name;
        std::string text;
        const char* failOp;
        FileStatus failure;
        std::string diagnostics;
    };
    // Exactly the allowed number of semicolons. It reads as one comment, so the size alone decides
    // when the first row adds one more.
    const std::string limit(kSettingsFileLimit, ';');
    // The s suffix on the second text keeps the NUL in the string, since a plain literal would end
    // there. A null failOp means that the text itself is the reason for the refusal.
    const Case cases[] = {
        {"over the limit", limit + ";", nullptr, {}, "Settings file exceeds the 256 KiB limit."},
        {"NUL byte", "[Ammo]\nInfiniteReserve=0\n\0"s, nullptr, {}, "Settings file contains invalid NUL bytes; use a UTF-8 INI file."},
        {"open refused", "[Ammo]", "open", FileError(32), "Cannot read settings (Windows error 32)."},
        {"size unknown", "[Ammo]", "size", FileError(6), "Cannot measure settings (Windows error 6)."},
        {"read failed", "[Ammo]", "read", FileError(23), "Settings file could not be read completely."},
        {"version", "[General]\nVersion=2\n", nullptr, {}, "Line 2: invalid version."},
    };
    for (const Case& c : cases) {
        FakeFolder folder;
        folder.files[kPath] = c.text;
        if (c.failOp) folder.failures[c.failOp] = c.failure;
        const SettingsFiles files = folder.Files();
        HubSettings block;
        // A non-default volume and an old message show that a refusal resets the block and
        // replaces the text, not just returns false.
        block.soundPercent = 3;
        std::string diagnostics = "old";
        SettingsFileState state;
        EXPECT_FALSE(LoadSettings(files, kPath, block, diagnostics, state)) << c.name;
        EXPECT_EQ(diagnostics, c.diagnostics) << c.name;
        EXPECT_TRUE(block == HubSettings{}) << c.name;
        EXPECT_EQ(state.status, SettingsFileStatus::Refused) << c.name;
        // The size and read failures happen after the open, so the loader has to close the handle
        // on those paths too.
        EXPECT_TRUE(folder.open.empty()) << c.name << ": the handle was left open";
        EXPECT_EQ(StartupSettingsStatus(state.status), "Saved settings could not be used; defaults are active.");
    }
}

TEST(SettingsReader, ExactLimitShortReadMissingFileAndLineProblems) {
    // The limit itself is allowed; one character more is refused in the test above.
    EXPECT_TRUE(Load(std::string(kSettingsFileLimit, ';')).ok);

    FakeFolder shortRead;
    shortRead.files[kPath] = "[Ammo]\n";
    // The read reports success but gives 3 of the 7 bytes. The loader must compare the counts, or
    // it would parse half a file as if it were whole.
    shortRead.shortRead = 3;
    const SettingsFiles files = shortRead.Files();
    HubSettings block;
    std::string diagnostics;
    SettingsFileState state;
    EXPECT_FALSE(LoadSettings(files, kPath, block, diagnostics, state));
    EXPECT_EQ(diagnostics, "Settings file could not be read completely.");

    // A missing file or folder is the normal first start, so both codes give success, no message
    // and an empty status line.
    for (std::uint32_t missing : {kErrorFileNotFound, kErrorPathNotFound}) {
        FakeFolder none;
        none.failures["open"] = FileError(missing);
        const SettingsFiles f = none.Files();
        diagnostics = "x";
        EXPECT_TRUE(LoadSettings(f, kPath, block, diagnostics, state));
        EXPECT_EQ(diagnostics, "");
        EXPECT_EQ(state.status, SettingsFileStatus::Missing);
        EXPECT_EQ(StartupSettingsStatus(state.status), "");
    }

    FakeFolder throwing;
    throwing.files[kPath] = "[Ammo]\n";
    // The exception must not leave LoadSettings: it becomes a general message and a refused state,
    // and the handle is closed on the way out.
    throwing.throwOnRead = true;
    const SettingsFiles t = throwing.Files();
    EXPECT_FALSE(LoadSettings(t, kPath, block, diagnostics, state));
    EXPECT_EQ(diagnostics, "Unable to process Ombrix Weapons settings.");
    EXPECT_EQ(state.status, SettingsFileStatus::Refused);
    EXPECT_TRUE(throwing.open.empty()) << "the handle was left open";

    // A bad value is milder than a refusal: the result is false, but the status says that the rest
    // of the file was kept.
    const Loaded oneBad = Load("[Audio]\nSoundPercent=x\n");
    EXPECT_EQ(oneBad.state.status, SettingsFileStatus::LineProblems);
    EXPECT_EQ(StartupSettingsStatus(oneBad.state.status),
              "Some saved settings were invalid; valid settings were kept.");
}

TEST(SettingsWriter, WritesTheWholeTextThroughATemporaryFile) {
    FakeFolder folder;
    folder.files[kPath] = "old";
    const SettingsFiles files = folder.Files();
    // With status Read there is nothing to rescue, so the calls checked below contain no copy.
    SettingsFileState state = StateWith(SettingsFileStatus::Read);
    std::string error = "stale";
    const std::uint32_t before = settingsTempCounter.load();
    ASSERT_TRUE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_EQ(error, "");
    EXPECT_EQ(folder.TempFiles(), 0u);
    // One name was tried, so the counter moved by one.
    EXPECT_EQ(settingsTempCounter.load(), before + 1);
    const std::string text = folder.files.at(kPath);
    // The first line has 68 characters and its CR LF makes 70.
    EXPECT_EQ(text.substr(0, 70), "; Ombrix Weapons settings. Changes save automatically from the menu.\r\n");
    EXPECT_NE(text.find("\r\n\r\n[General]\r\nVersion=1\r\n\r\n[Ammo]\r\nInfiniteReserve=1\r\nInfiniteMagazine=0\r\n"
                        "\r\n[Controls]\r\nWheelKey=120\r\nInvertY=0\r\n\r\n[Audio]\r\nSoundPercent=100\r\n"
                        "ZimbleMusicPercent=100\r\n\r\n[Weapon.Lumvex]\r\nEnabled=0\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("[Weapon.QuellothServant]\r\nEnabled=0\r\nInfiniteReserve=1\r\nInfiniteMagazine=0\r\n"));
    // Flush and close must come before replace. Otherwise the old file could be swapped for one
    // whose contents have not reached the disk.
    const std::vector<std::string> order = {"create", "write", "flush", "close", "replace"};
    std::vector<std::string> seen;
    for (const std::string& c : folder.calls) {
        // Cleanup calls are left out, because this test fixes just the order of the steps that
        // produce the file.
        if (c != "remove") seen.push_back(c);
    }
    EXPECT_EQ(seen, order);

    // What is written reads back the same.
    HubSettings edited;
    // Values at the edges of their ranges, 226 as the highest allowed key and 0 as the lowest
    // volume, so a limit that differs between writer and reader would show here.
    edited.wheelKey = 226;
    edited.invertY = 1;
    edited.soundPercent = 0;
    edited.weapons[9] = {1, 0, 1};
    ASSERT_TRUE(WriteSettingsFile(files, kPath, edited, error, state));
    HubSettings back;
    std::string diagnostics;
    EXPECT_TRUE(LoadSettings(files, kPath, back, diagnostics, state));
    EXPECT_TRUE(back == edited);
}

// Each row stops the writer one step further along. The new text goes to the temporary file until
// the replace, so the old file survives at every step.
TEST(SettingsWriter, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* op;
        FileStatus failure;
        std::string error;
    };
    const Case cases[] = {
        {"create", FileError(5), "Cannot create settings temporary file (Windows error 5)."},
        {"write", FileError(112), "Cannot write complete settings (Windows error 112)."},
        {"write", FileError(0), "Cannot write complete settings (no Windows error code)."},
        {"flush", FileError(1117), "Cannot flush settings (Windows error 1117)."},
        {"close", FileError(6), "Cannot close settings temporary file (Windows error 6)."},
        {"replace", FileError(5), "Cannot replace settings (Windows error 5)."},
    };
    for (const Case& c : cases) {
        FakeFolder folder;
        folder.files[kPath] = "old";
        folder.failures[c.op] = c.failure;
        const SettingsFiles files = folder.Files();
        SettingsFileState state = StateWith(SettingsFileStatus::Read);
        std::string error;
        EXPECT_FALSE(WriteSettingsFile(files, kPath, HubSettings{}, error, state)) << c.op;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(folder.files.at(kPath), "old") << c.op;
        EXPECT_EQ(folder.TempFiles(), 0u) << c.op;
        // A failed create has no handle to close, and the other rows close theirs once. On Windows
        // a closed handle value can be given out again, so a second close could hit somebody
        // else's file.
        EXPECT_TRUE(folder.open.empty()) << c.op;
        // A close that failed is not tried a second time.
        EXPECT_LE(folder.closes, 1) << c.op;
    }
}

TEST(SettingsWriter, ShortWritesExceptionsAndInvalidBlocksAreRefused) {
    FakeFolder folder;
    folder.files[kPath] = "old";
    // The write reports success with 10 bytes. Without a check of the count, a cut-off file would
    // replace the good one.
    folder.shortWrite = 10;
    SettingsFiles files = folder.Files();
    SettingsFileState state = StateWith(SettingsFileStatus::Read);
    std::string error;
    EXPECT_FALSE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_TRUE(error.starts_with("Cannot write complete settings (10 of ")) << error;
    EXPECT_EQ(folder.TempFiles(), 0u);

    folder.shortWrite.reset();
    // A throw in the middle of the write has to take the same cleanup path as an error code:
    // handle closed and temporary file removed.
    folder.throwOnWrite = true;
    files = folder.Files();
    EXPECT_FALSE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_EQ(error, "Unable to process Ombrix Weapons settings.");
    EXPECT_EQ(folder.TempFiles(), 0u);
    EXPECT_TRUE(folder.open.empty());

    folder.throwOnWrite = false;
    folder.calls.clear();
    // The plus turns each lambda into a function pointer. Without it the three have different
    // types and the loop's list could not be deduced.
    for (auto edit : {+[](HubSettings& s) { s.wheelKey = 82; }, +[](HubSettings& s) { s.soundPercent = 101; },
                      +[](HubSettings& s) { s.zimbleMusicPercent = 900; }}) {
        HubSettings bad;
        edit(bad);
        EXPECT_FALSE(WriteSettingsFile(files, kPath, bad, error, state));
        EXPECT_EQ(error, "Settings contain an invalid shortcut or volume.");
    }
    // The block is checked before the first file operation, so a bad value does not even create a
    // temporary file.
    EXPECT_TRUE(folder.calls.empty());
    EXPECT_EQ(folder.files.at(kPath), "old");
}

TEST(SettingsWriter, SkipsTakenTemporaryNamesUpTo32Attempts) {
    FakeFolder folder;
    // The writer raises the counter before it builds a name, so these are the next three names it
    // will try. The fourth attempt is free.
    const std::uint32_t next = settingsTempCounter.load() + 1;
    for (std::uint32_t n = next; n < next + 3; ++n) {
        folder.files[kPath + L".tmp-4120-" + std::to_wstring(n)] = "leftover";
    }
    SettingsFiles files = folder.Files();
    SettingsFileState state;
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_EQ(folder.TempFiles(), 3u);  // the leftovers are not ours to delete

    // The fake's own answer for a taken name is kErrorFileExists; this second code has to count as
    // taken too. Other errors, such as 5, end the attempt at once with the create message.
    folder.failures["create"] = FileError(kErrorAlreadyExists);
    files = folder.Files();
    folder.calls.clear();
    EXPECT_FALSE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_EQ(error, "Cannot allocate a unique settings temporary file.");
    // The limit ends the loop when every name is refused, which would otherwise go on for ever.
    EXPECT_EQ(std::count(folder.calls.begin(), folder.calls.end(), "create"), 32);
}

TEST(SettingsWriter, KeepsARefusedFileOnceBeforeTheFirstWriteOverIt) {
    FakeFolder folder;
    folder.files[kPath] = "[General]\nVersion=9\n";
    folder.files[kPath + L".bak"] = "a backup of an earlier session";
    const SettingsFiles files = folder.Files();
    HubSettings block;
    std::string diagnostics;
    SettingsFileState state;
    // This load sets the state to Refused, and passing the same state on is what makes the first
    // write keep a copy.
    EXPECT_FALSE(LoadSettings(files, kPath, block, diagnostics, state));

    std::string error;
    ASSERT_TRUE(WriteSettingsFile(files, kPath, block, error, state));
    EXPECT_EQ(folder.files.at(kPath + L".bak"), "a backup of an earlier session");
    // The name .bak was taken and must not be overwritten, so the copy goes to .bak2 with the
    // refused text unchanged.
    EXPECT_EQ(folder.files.at(kPath + L".bak2"), "[General]\nVersion=9\n");
    EXPECT_EQ(BackupLogLine(state),
              "Settings file that could not be used was kept as C:\\game\\OmbrixWeapons\\settings.ini.bak2.");

    block.soundPercent = 50;
    // The file now holds the hub's own text. A second copy would be pointless, so .bak2 stays as
    // it was and no .bak3 appears.
    ASSERT_TRUE(WriteSettingsFile(files, kPath, block, error, state));
    EXPECT_EQ(folder.files.at(kPath + L".bak2"), "[General]\nVersion=9\n");
    EXPECT_FALSE(folder.files.count(kPath + L".bak3"));
}

TEST(SettingsWriter, DoesNotReplaceARefusedFileItCouldNotKeep) {
    FakeFolder folder;
    folder.files[kPath] = "\0"s;
    // This error does not mean that the name is taken, so the writer does not try another one. It
    // gives up the save, because a replace would destroy the user's only copy.
    folder.failures["copy"] = FileError(5);
    const SettingsFiles files = folder.Files();
    SettingsFileState state = StateWith(SettingsFileStatus::Refused);
    std::string error;
    EXPECT_FALSE(WriteSettingsFile(files, kPath, HubSettings{}, error, state));
    EXPECT_EQ(error, "Cannot keep the unused settings file (Windows error 5).");
    EXPECT_EQ(folder.files.at(kPath), "\0"s);
    EXPECT_EQ(folder.TempFiles(), 0u);
    // The flag must stay false, or the log would name a copy that does not exist.
    EXPECT_FALSE(state.backupKept);
}
