#pragma once

#include "engine/core/KeepAside.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace test
{

/// While it lives, every rename `engine::keepAside` makes of `from` fails with `error`, as on a full disk or a
/// file system that failed for a moment. Permissions cannot stand in for it: tests may run as root.
class FailingKeepAside
{
public:
    FailingKeepAside(std::string from, int error)
    {
        engine::detail::setKeepAsideRenameFault(
            [from = std::move(from), error](const std::string& source, const std::string&)
            { return source == from ? error : 0; });
    }
    ~FailingKeepAside() { engine::detail::setKeepAsideRenameFault(nullptr); }
    FailingKeepAside(const FailingKeepAside&) = delete;
    FailingKeepAside& operator=(const FailingKeepAside&) = delete;
};

/// The errors a rename of a damaged file may meet that no later try need meet again.
struct RenameFault
{
    const char* what;
    int error;
};
inline const RenameFault kPassingRenameFaults[] = {
    {"full disk", ENOSPC}, {"quota", EDQUOT}, {"I/O error", EIO}, {"busy", EBUSY}};

/// A store that starts from its own damaged file and then saves.
struct DamagedStore
{
    /// The store's file.
    std::string path;
    /// Reads the store from `path`, which moves a damaged file aside.
    std::function<void()> open;
    /// Changes the store and saves it: whether the save reported success.
    std::function<bool()> save;
    /// Whether the file at `path` now holds what the last save wrote.
    std::function<bool()> holdsTheSave;
};

inline std::string damagedFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// For each passing fault: the damaged file's rename fails when the store opens it and at its first save, and
/// the save fails with one log line, the damaged bytes still in place; once the rename works again, the next
/// save moves them to "<path>.corrupt" and writes the store.
inline void expectNoSaveWritesOverADamagedFileBeforeItIsKept(const DamagedStore& store)
{
    for (const RenameFault& fault : kPassingRenameFaults)
    {
        SCOPED_TRACE(fault.what);
        const std::string damaged = std::string("damaged by ") + fault.what + std::string("\0\xff<plist>", 9);
        std::ofstream(store.path, std::ios::binary) << damaged;
        {
            FailingKeepAside failing(store.path, fault.error);
            LogCapture log;
            store.open();
            EXPECT_EQ(log.problems().size(), 1u);
            EXPECT_TRUE(log.contains("could not be moved aside", engine::LogLevel::Warning));
            log.clear();
            EXPECT_FALSE(store.save());
            EXPECT_EQ(damagedFileBytes(store.path), damaged) << "the save wrote over the only copy";
            // Nothing half kept: a kept name holds the whole file or nothing.
            EXPECT_FALSE(std::ifstream(store.path + ".corrupt").good());
            EXPECT_EQ(log.problems().size(), 1u);
            if (!log.problems().empty())
                EXPECT_NE(log.problems()[0].find(std::strerror(fault.error)), std::string::npos) << log.problems()[0];
        }
        LogCapture log;
        EXPECT_TRUE(store.save());
        EXPECT_TRUE(log.problems().empty());
        EXPECT_TRUE(log.contains("is kept as " + store.path + ".corrupt"));
        EXPECT_EQ(damagedFileBytes(store.path + ".corrupt"), damaged);
        EXPECT_TRUE(store.holdsTheSave());
        std::remove((store.path + ".corrupt").c_str());
    }
}

} // namespace test
