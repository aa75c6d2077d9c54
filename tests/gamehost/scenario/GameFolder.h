#pragma once

// A game folder for one scenario: the real modules copied from dist/, loaded as the ASI loader
// would, and their logs read back.

#include <windows.h>

#include <string>
#include <vector>

namespace gamehost {

class GameFolder {
public:
    // A fresh folder beside this program; in a copy started by RunCopyInFolder, the copy's own folder
    // as it stands.
    explicit GameFolder(const std::wstring& scenario);

    const std::wstring& Path() const { return path_; }

    // Copies dist\file into the folder and loads it; null on failure.
    HMODULE Load(const std::wstring& file) const;

    // The log's lines without their "[hh:mm:ss] " prefix (each prefix is checked); an absent file
    // gives no lines and sets exists to false.
    std::vector<std::string> LogLines(const std::wstring& relativePath, bool* exists = nullptr) const;

    bool Exists(const std::wstring& relativePath) const;

    // Puts the stand-in shader compiler into the folder and lets the process find DLLs there first,
    // as a game folder that carries its own d3dcompiler_47.dll.
    bool UseStandInShaderCompiler() const;

private:
    std::wstring path_;
};

// True in a copy of this program started by RunCopyInFolder: the scenario's work runs here, with the
// executable in its game folder as the game's own would be.
bool InGameFolderCopy();

// Copies this program and the DLLs beside it that it imports into the folder, runs the copy with
// the current test filter and a marker in its environment, and waits for it; its exit code, or -1
// when it could not be started. With changedGameByte, the copy's file differs from this program's in
// the one byte that is mapped at that game address (the memory the copy lays out stays the same).
int RunCopyInFolder(const GameFolder& folder, std::uint32_t changedGameByte = 0);

// The module whose image holds address, or null.
HMODULE ModuleAt(std::uint32_t address);

}  // namespace gamehost
