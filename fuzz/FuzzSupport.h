// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: a host that answers every dialog
// silently, and a scratch folder in memory (/dev/shm) for the images and the files written.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "db/PlainImageAccess.h"
#include "db/YearDatabase.h"
#include "transmittal/RunHost.h"
#include "util/Dialogs.h"

namespace korva {

namespace fuzz {

class QuietHost : public RunHost, public Dialogs {
public:
    Dialogs& dialogs() override { return *this; }
    void runStarted() override {}
    void clientStarted(const std::string&, int) override {}
    void formWritten() override {}
    void fileSaved(const std::string&) override {}
    void runEnded(RunEnd) override {}
    void beep(BeepKind) override {}
    int messageBox(const std::string&, const std::string&, unsigned) override { return IdOk; }
    bool confirm(const std::string&) override { return true; }
    void error(const std::string&) override {}
};

// This process's scratch folder, emptied and made anew; removed when the fuzzer exits.
inline std::filesystem::path FreshScratch()
{
    struct Scratch {
        std::filesystem::path path = "/dev/shm/korva-fuzz-" + std::to_string(getpid());
        ~Scratch()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Scratch scratch;
    const std::filesystem::path& root = scratch.path;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "out");
    return root;
}

} // namespace fuzz
} // namespace korva
